/*
 * Connects the simple filter components to the filter classes that do the exporting: each
 * constructor passes its filter class and that class's name to the common base. The published
 * settings are not kept in the components but in the variables of QRExportUnit, so two components
 * of one type share one value.
 */
#include "report/export/register/QRExportComponents.h"

#include "report/export/QRExportSettings.h"
#include "report/export/text/QRAsciiExportFilter.h"
#include "report/export/text/QRCommaSeparatedFilter.h"
#include "report/export/text/QRRTFExportFilter.h"
#include "report/export/text/QRWMFExportFilter.h"
#include "report/export/text/QRXLSFilter.h"

TQRCSVFilter::TQRCSVFilter(TComponent* AOwner)
    : TQRExportFilterComponent(
          AOwner, QRExportFilterClassOf<TQRCommaSeparatedFilter>(QStringLiteral("TQRCommaSeparatedFilter")))
{
    // Runs at each construction: if one component was set to ";" and a second is then made, both
    // read "," again. A separator must be set after the last one is made.
    QRExportUnit::Separator = u',';
}

char16_t TQRCSVFilter::Separator() const
{
    return QRExportUnit::Separator;
}

void TQRCSVFilter::SetSeparator(char16_t Value)
{
    QRExportUnit::Separator = Value;
}

TQRExcelFilter::TQRExcelFilter(TComponent* AOwner)
    : TQRExportFilterComponent(AOwner, QRExportFilterClassOf<TQRXLSFilter>(QStringLiteral("TQRXLSFilter")))
{
}

bool TQRExcelFilter::UseXLColumns() const
{
    return QRExportUnit::UseXLColumns;
}

void TQRExcelFilter::SetUseXLColumns(bool Value)
{
    QRExportUnit::UseXLColumns = Value;
}

TQRTextFilter::TQRTextFilter(TComponent* AOwner)
    : TQRExportFilterComponent(
          AOwner, QRExportFilterClassOf<TQRAsciiExportFilter>(QStringLiteral("TQRAsciiExportFilter")))
{
}

TQRRTFFilter::TQRRTFFilter(TComponent* AOwner)
    : TQRExportFilterComponent(
          AOwner, QRExportFilterClassOf<TQRRTFExportFilter>(QStringLiteral("TQRRTFExportFilter")))
{
}

TQRWMFFilter::TQRWMFFilter(TComponent* AOwner)
    : TQRExportFilterComponent(
          AOwner, QRExportFilterClassOf<TQRWMFExportFilter>(QStringLiteral("TQRWMFExportFilter")))
{
    // The same reset as for the separator: making another component turns enhanced pages off for
    // those that already exist.
    QRExportUnit::Enhanced = false;
}

bool TQRWMFFilter::Enhanced() const
{
    return QRExportUnit::Enhanced;
}

void TQRWMFFilter::SetEnhanced(bool Value)
{
    QRExportUnit::Enhanced = Value;
}
