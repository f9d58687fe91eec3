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

// The filter's interfaces, tested once: a filter is fully made before any run tests it, and its
// class does not change.
const TQRExportFilter::TInterfaces& interfacesOf(TQRExportFilter& filter)
{
    TQRExportFilter::TInterfaces& found = filter.FInterfaces;
    if (!found.known) {
        found.html = dynamic_cast<IQRHTMLDocumentFilter*>(&filter);
        found.pdf = dynamic_cast<IQRPDFDocumentFilter*>(&filter);
        found.xlsx = dynamic_cast<IQRXLSXDocumentFilter*>(&filter);
        found.xdoc = dynamic_cast<IQRXDocumentFilter*>(&filter);
        found.known = true;
    }
    return found;
}

} // namespace

IQRHTMLDocumentFilter* AsHTMLDocumentFilter(TQRExportFilter* filter)
{
    return filter ? interfacesOf(*filter).html : nullptr;
}

IQRPDFDocumentFilter* AsPDFDocumentFilter(TQRExportFilter* filter)
{
    return filter ? interfacesOf(*filter).pdf : nullptr;
}

IQRXLSXDocumentFilter* AsXLSXDocumentFilter(TQRExportFilter* filter)
{
    return filter ? interfacesOf(*filter).xlsx : nullptr;
}

IQRXDocumentFilter* AsXDocumentFilter(TQRExportFilter* filter)
{
    return filter ? interfacesOf(*filter).xdoc : nullptr;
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
