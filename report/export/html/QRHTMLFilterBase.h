// Base of the HTML export: a filter that collects its output as a list of lines and writes the
// list in one piece at the end.
#pragma once

#include "report/device/QRExportFilter.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Streams.h"

#include <memory>

class TQRGAbstractExportFilter : public TQRExportFilter {
public:
    explicit TQRGAbstractExportFilter(const UnicodeString& FileName);
    ~TQRGAbstractExportFilter() override;

    UnicodeString GetFilterName() override;
    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    // Makes the two fonts, copies the report's font and records the paper size (0.1 mm).
    void Start(int PaperWidth, int PaperHeight, TFont* Font) override;
    // A fresh active font for the page.
    void NewPage() override;
    // Processes the page that ended.
    void EndPage() override;

    // Opens the output stream for a file name; nothing here.
    virtual void CreateStream(const UnicodeString& FileName);
    // Closes the output stream; nothing here.
    virtual void CloseStream();
    // Marks the page processed, then stores it.
    virtual void ProcessPage();
    // Writes the processed page; nothing here.
    virtual void StorePage();

    // Appends the text as one output line.
    void WriteToStream(const UnicodeString& Text);
    // The same: every output line is ended by CR LF when the list is saved.
    void WriteLnToStream(const UnicodeString& Text);

    std::unique_ptr<TStream> FStream;    // the memory stream of a filter without a file name
    int FPaperWidth = 0;                 // as Start received it, 0.1 mm
    int FPaperHeight = 0;
    bool FPageProcessed = false;
    std::unique_ptr<TFont> FFont;        // copy of the report's font
    std::unique_ptr<TFont> FActiveFont;  // made anew at every page
    UnicodeString FControlName;          // the control whose text is being written
};
