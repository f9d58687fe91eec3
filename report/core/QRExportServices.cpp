#include "report/core/QRExportServices.h"

#include "report/core/QREngine.h"

TQRXMLPreviewInterfaceClass GlobalXMLPreviewInterface;

namespace QRHTMLFilterUnit {
bool _l_lob = false;
}

namespace {

TQRExportServices& services()
{
    static TQRExportServices registered;
    return registered;
}

} // namespace

IQRHTMLDocumentFilter* AsHTMLDocumentFilter(TQRExportFilter* filter)
{
    return dynamic_cast<IQRHTMLDocumentFilter*>(filter);
}

IQRPDFDocumentFilter* AsPDFDocumentFilter(TQRExportFilter* filter)
{
    return dynamic_cast<IQRPDFDocumentFilter*>(filter);
}

IQRXLSXDocumentFilter* AsXLSXDocumentFilter(TQRExportFilter* filter)
{
    return dynamic_cast<IQRXLSXDocumentFilter*>(filter);
}

IQRXDocumentFilter* AsXDocumentFilter(TQRExportFilter* filter)
{
    return dynamic_cast<IQRXDocumentFilter*>(filter);
}

void RegisterExportServices(const TQRExportServices& registered)
{
    services() = registered;
    // A running engine takes the XML viewer's interface at once, as its start would have.
    if (QREngineStarted())
        GlobalXMLPreviewInterface = registered.XMLStandardPreviewInterface;
}

const TQRExportServices& QRExportServices()
{
    return services();
}
