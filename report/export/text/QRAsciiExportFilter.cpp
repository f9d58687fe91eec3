#include "report/export/text/QRAsciiExportFilter.h"

#include "report/export/QRExportRunState.h"
#include "report/export/QRExportSettings.h"
#include "report/export/text/QRAbstractExportFilter.h"

#include "platform/rtl/Streams.h"

#include <cmath>

namespace {

// Lines further down than this are taken for a broken position, not a page.
constexpr int kLastLine = 1000000;

} // namespace

UnicodeString TQRAsciiExportFilter::GetDescription()
{
    return QStringLiteral("Text export (ASCII) filter");
}

UnicodeString TQRAsciiExportFilter::GetExtension()
{
    return QStringLiteral("TXT");
}

UnicodeString TQRAsciiExportFilter::GetFilterName()
{
    return QStringLiteral("Text file");
}

void TQRAsciiExportFilter::Start(int PaperWidth, int PaperHeight, TFont* Font)
{
    // A file that cannot be replaced is named before any page is made; the text itself replaces
    // the file at the end, whole.
    RequireReplaceableFile(FFilename);
    XFactor = YFactor = CharCellSize(Font);
    LineCount = static_cast<int>(std::nearbyint(PaperHeight / YFactor));
    Lines.clear();
    TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}

void TQRAsciiExportFilter::NewPage()
{
    Lines.clear();
    TQRExportFilter::NewPage();
}

void TQRAsciiExportFilter::TextOut(Extended X, Extended Y, TFont*, TColor, TAlignment Alignment,
                                   const UnicodeString& Text)
{
    Extended column = X / XFactor * 1.7;
    const Extended row = Y / YFactor;
    if (Alignment == taRightJustify)
        column -= Text.size();
    // The line rounds halves up, the column halves to even.
    const Extended lineNumber = std::floor(row + 0.5);
    if (!(lineNumber >= 0 && lineNumber <= kLastLine) || !std::isfinite(column))
        return;
    const auto index = static_cast<size_t>(lineNumber);
    if (index >= Lines.size())
        Lines.resize(index + 1);
    UnicodeString& line = Lines[index];
    const Extended start = std::nearbyint(column);
    if (start > kLastLine)
        return;
    if (column > line.size() && start > line.size())
        line += UnicodeString(static_cast<qsizetype>(start) - line.size(), u' ');
    if (start < 1) {
        line.insert(0, Text);
        return;
    }
    const auto at = static_cast<qsizetype>(start) - 1;
    line.remove(at, Text.size());
    line.insert(std::min(at, line.size()), Text);
}

void TQRAsciiExportFilter::TextOutRec(const TExportInfoRec& ExportInfo)
{
    TextOut(ExportInfo.Xpos, ExportInfo.Ypos, ExportInfo.Font, ExportInfo.BGColor, ExportInfo.Alignment,
            ExportInfo.Text);
}

void TQRAsciiExportFilter::EndPage()
{
    // Every line a text reached goes out, also below the paper's last line.
    for (const UnicodeString& line : Lines) {
        if (!line.isEmpty())
            finalDoc->Add(line);
    }
    TQRExportFilter::EndPage();
}

void TQRAsciiExportFilter::Finish()
{
    try {
        if (!QRExportRunCancelled(*this))
            WriteFileAtomically(FFilename, EncodeLines(*finalDoc, QRExportByteEncoding(QRExportUnit::TextEncoding)));
    } catch (...) {
        TQRExportFilter::Finish();
        throw;
    }
    TQRExportFilter::Finish();
}

TExportTextEncoding TQRAsciiExportFilter::GetEncoding() const
{
    return QRExportUnit::TextEncoding;
}

void TQRAsciiExportFilter::SetEncoding(TExportTextEncoding Value)
{
    QRExportUnit::TextEncoding = Value;
}
