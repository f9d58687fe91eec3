/*
 * Gives the HTML export its page cycle: Start makes the fonts and records the paper, NewPage
 * resets the page state, and EndPage goes through ProcessPage to the virtual StorePage, where a
 * derived filter can write the page. Output text collects in finalDoc, which both write methods
 * append to.
 */
#include "report/export/html/QRHTMLFilterBase.h"

TQRGAbstractExportFilter::TQRGAbstractExportFilter(const UnicodeString& FileName) : TQRExportFilter(FileName) {}

TQRGAbstractExportFilter::~TQRGAbstractExportFilter() = default;

UnicodeString TQRGAbstractExportFilter::GetFilterName()
{
    return QStringLiteral("QRAbstract");
}

UnicodeString TQRGAbstractExportFilter::GetDescription()
{
    return UnicodeString();
}

UnicodeString TQRGAbstractExportFilter::GetExtension()
{
    return UnicodeString();
}

void TQRGAbstractExportFilter::Start(int PaperWidth, int PaperHeight, TFont* Font)
{
    FFont = std::make_unique<TFont>();
    FActiveFont = std::make_unique<TFont>();
    // A null font leaves FFont with the defaults of a new TFont.
    if (Font)
        FFont->Assign(Font);
    FPaperWidth = PaperWidth;
    FPaperHeight = PaperHeight;
    FPageProcessed = false;
    TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}

void TQRGAbstractExportFilter::NewPage()
{
    FActiveFont = std::make_unique<TFont>();
    FPageProcessed = false;
}

void TQRGAbstractExportFilter::EndPage()
{
    ProcessPage();
}

void TQRGAbstractExportFilter::CreateStream(const UnicodeString&) {}

void TQRGAbstractExportFilter::CloseStream() {}

void TQRGAbstractExportFilter::ProcessPage()
{
    // Set before StorePage runs, so an override already sees the page as processed.
    FPageProcessed = true;
    StorePage();
}

void TQRGAbstractExportFilter::StorePage() {}

void TQRGAbstractExportFilter::WriteToStream(const UnicodeString& Text)
{
    finalDoc->Add(Text);
}

void TQRGAbstractExportFilter::WriteLnToStream(const UnicodeString& Text)
{
    finalDoc->Add(Text);
}
