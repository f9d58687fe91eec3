// The HTML export component: makes the HTML document filter known to the engine's filter
// registry while it exists, and shows the export options as its properties.
#pragma once

#include "report/export/QRExportFilterComponent.h"

class TQRHTMLFilter : public TQRExportFilterComponent {
public:
    explicit TQRHTMLFilter(TComponent* AOwner);

    UnicodeString PictureDir() const;
    void SetPictureDir(const UnicodeString& Value);
    bool MultiPage() const;
    void SetMultiPage(bool Value);
    bool PageLinks() const;
    void SetPageLinks(bool Value);
    bool FirstLastLinks() const;
    void SetFirstLastLinks(bool Value);
    int FinalPage() const;
    void SetFinalPage(int Value);
    bool Concat() const;
    void SetConcat(bool Value);
    int ConcatCount() const;
    void SetConcatCount(int Value);
    int LinkFontSize() const;
    void SetLinkFontSize(int Value);
    UnicodeString LinkFontName() const;
    void SetLinkFontName(const UnicodeString& Value);
    // The HTML export's own encoding (not the simple filters' one).
    TExportTextEncoding TextEncoding() const;
    void SetTextEncoding(TExportTextEncoding Value);
    // Kept with the form; the export does not read them.
    UnicodeString ImageLinkPrefix;
    UnicodeString PagelinkPrefix;
};
