/*
 * Offers the XML document filter in the shared filter library for as long as the component lives.
 * The text encoding is one unit-wide value, so all instances share it and it outlasts them.
 */
#include "report/export/xdoc/QRXMLSFilter.h"

#include "report/export/xdoc/QRXDocumentFilter.h"

namespace {

TQRExportFilterClass filterClass()
{
    return QRExportFilterClassOf<TQRXDocumentFilter>(QStringLiteral("TQRXDocumentFilter"));
}

} // namespace

TQRXMLSFilter::TQRXMLSFilter(TComponent* AOwner) : TComponent(AOwner)
{
    if (QRExportFilterLibrary)
        QRExportFilterLibrary->AddFilter(filterClass());
}

TQRXMLSFilter::~TQRXMLSFilter()
{
    if (QRExportFilterLibrary)
        QRExportFilterLibrary->RemoveFilter(filterClass());
}

TExportTextEncoding TQRXMLSFilter::TextEncoding() const
{
    return QRXMLUnit::TextEncoding;
}

void TQRXMLSFilter::SetTextEncoding(TExportTextEncoding Value)
{
    QRXMLUnit::TextEncoding = Value;
}
