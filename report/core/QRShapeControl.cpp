/*
 * Makes a shape control through the function the engine's services lend and refuses to construct
 * without a usable shape, so a finished object's pointers are both valid.
 */
#include "report/core/QRShapeControl.h"

#include "report/device/QREngineServices.h"
#include "report/device/QRPrinter.h"

#include "platform/gui/Control.h"

TQRTemporaryShape::TQRTemporaryShape(TComponent* owner)
{
    if (const auto& create = QREngineServices().CreateShape)
        control_ = create(owner);
    shape_ = dynamic_cast<IQRShapeControl*>(control_.get());
    if (!shape_)
        throw EQRError(QStringLiteral("No shape can be made: the report engine was not started."));
}

TQRTemporaryShape::~TQRTemporaryShape() = default;
