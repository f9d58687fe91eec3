/*
 * Registers the shape control and three image controls with the component class registry, so that
 * they can be set up by class and property name. A plain property goes in with a setter and getter
 * pair or a pointer to its field. Pen, brush and picture have a getter alone, since their own
 * properties are changed in place.
 */
#include "report/controls/QRControlClasses.h"

#include "report/controls/QRImage.h"
#include "report/controls/QRShape.h"
#include "report/expr/QRDataSet.h"

#include "platform/gui/ClassRegistry.h"

namespace {

// The vector is filled while the program's globals are initialised. Registration must therefore
// not be called from another file's global initialiser, where this table could still be empty.
const std::vector<std::pair<const char*, TQRShapeType>> shapeTypes = {
    {"qrsRectangle", qrsRectangle},       {"qrsCircle", qrsCircle},
    {"qrsVertLine", qrsVertLine},         {"qrsHorLine", qrsHorLine},
    {"qrsTopAndBottom", qrsTopAndBottom}, {"qrsRightAndLeft", qrsRightAndLeft},
    {"qrsRoundRect", qrsRoundRect},       {"qrsLeftDiagonal", qrsLeftDiagonal},
    {"qrsRightDiagonal", qrsRightDiagonal}};

} // namespace

void RegisterGraphicControlClasses()
{
    // RoundFactor passes through a float on its way in, so a double such as 0.1 reads back
    // slightly different.
    RegisterComponentClass<TQRShape>("TQRShape", "TQRPrintable")
        .Enum<TQRShapeType>("Shape", shapeTypes, [](TQRShape* s, TQRShapeType v) { s->SetShape(v); }, false,
                            [](TQRShape* s) { return s->Shape(); })
        .Object("Pen", "TPen", [](TQRShape* s) { return s->Pen(); })
        .Object("Brush", "TBrush", [](TQRShape* s) { return s->Brush(); })
        .Float("RoundFactor", [](TQRShape* s, double v) { s->SetRoundFactor(float(v)); }, [](TQRShape* s) { return double(s->RoundFactor()); })
        .IntField("VertAdjust", &TQRShape::VertAdjust);
    RegisterComponentClass<TQRImage>("TQRImage", "TQRPrintable")
        .Bool("AutoSize", [](TQRImage* i, bool v) { i->SetAutoSize(v); }, [](TQRImage* i) { return i->AutoSize(); })
        .Bool("Center", [](TQRImage* i, bool v) { i->SetCenter(v); }, [](TQRImage* i) { return i->Center(); })
        .Bool("Stretch", [](TQRImage* i, bool v) { i->SetStretch(v); }, [](TQRImage* i) { return i->Stretch(); })
        .Object("Picture", "TPicture", [](TQRImage* i) { return i->Picture(); });
    // The data set is registered as a reference to another component, unlike Picture above, which
    // is an object reached through the image.
    RegisterComponentClass<TQRDBImage>("TQRDBImage", "TQRPrintable")
        .Str("DataField", [](TQRDBImage* i, const UnicodeString& v) { i->SetDataField(v); }, [](TQRDBImage* i) { return i->DataField(); })
        .Bool("Center", [](TQRDBImage* i, bool v) { i->SetCenter(v); }, [](TQRDBImage* i) { return i->Center(); })
        .Bool("Stretch", [](TQRDBImage* i, bool v) { i->SetStretch(v); }, [](TQRDBImage* i) { return i->Stretch(); })
        .Reference<TDataSet>("DataSet", [](TQRDBImage* i, TDataSet* v) { i->SetDataSet(v); },
                             [](TQRDBImage* i) { return i->DataSet(); }, "a data set");
    RegisterComponentClass<TQRHTMLImage>("TQRHTMLImage", "TQRPrintable")
        .Str("ImageURL", [](TQRHTMLImage* i, const UnicodeString& v) { i->SetImageURL(v); }, [](TQRHTMLImage* i) { return i->ImageURL(); });
}
