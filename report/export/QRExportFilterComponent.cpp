/*
 * Adds a component's filter class to the engine's filter library on construction and removes it on
 * destruction.
 */
#include "report/export/QRExportFilterComponent.h"

#include "report/export/QRExportSettings.h"

TQRExportFilterComponent::TQRExportFilterComponent(TComponent* AOwner, TQRExportFilterClass FilterClass)
    : TComponent(AOwner), FFilterClass(std::move(FilterClass))
{
    // The parameter has been moved from by now, so the member is what gets added. Without a
    // library nothing is registered.
    if (QRExportFilterLibrary)
        QRExportFilterLibrary->AddFilter(FFilterClass);
}

TQRExportFilterComponent::~TQRExportFilterComponent()
{
    if (QRExportFilterLibrary)
        QRExportFilterLibrary->RemoveFilter(FFilterClass);
}

TExportTextEncoding TQRExportFilterComponent::TextEncoding() const
{
    return QRExportUnit::TextEncoding;
}

void TQRExportFilterComponent::SetTextEncoding(TExportTextEncoding Value)
{
    QRExportUnit::TextEncoding = Value;
}
