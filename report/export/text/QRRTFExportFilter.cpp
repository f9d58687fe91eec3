/*
 * Builds the document as a stream of ASCII lines: Start writes the head with its font and colour
 * tables, each page collects its texts in line slots, and EndPage turns the filled slots into
 * paragraphs. Lines gather in aPending and go in large pieces to a replacement file, which Finish
 * commits over the target name. NewPage has to come between Start and the texts, since a text that
 * finds no slot is dropped. Between StartConcat and EndConcat, Finish returns at once and a later
 * Start leaves the open document as it is, so several reports share one file.
 */
#include "report/export/text/QRRTFExportFilter.h"

#include "report/export/QRExportRunState.h"

#include "report/core/RororAvu.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/InstalledFonts.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

constexpr Extended kLineHeight = 1.7638888888888889;      // tenths of a millimetre in 10 twips
constexpr Extended kTwipsToTenthMM = 0.17638888888888889;
constexpr Extended kTenthMMToTwips = 5.6692913385826772;

// Indexed by a font's family number, 0 to 7.
const char* const kFamilyWords[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern", "\\fscript", "\\fdecor", "\\ftech", "\\fbidi"};

// One list serves every filter object; it is made on first use and stays empty until
// QRRTFFillFontList runs.
std::vector<TQRRTFFont>& fontList()
{
    static std::vector<TQRRTFFont> list;
    return list;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(Extended v)
{
    return static_cast<int>(std::nearbyint(v));
}

UnicodeString num(Extended v)
{
    return QString::number(roundHalfEven(v));
}

} // namespace

// A colour's index here is its number in the document. Entries 15 and 16 repeat the greys of 8 and
// 7, and the search in EndPage takes the first match, so it never picks the later two.
const TColor QRRTFUnit::Colors[18] = {
    RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128),
    RGB(0, 128, 128), RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 255, 255),
};

const std::vector<TQRRTFFont>& QRRTFFontList()
{
    return fontList();
}

void QRRTFFillFontList()
{
    std::vector<TQRRTFFont>& list = fontList();
    list.clear();
    for (const TInstalledFontFamily& f : InstalledFontFamilies())
        list.push_back({f.Name, f.Family});
    // QRRTFFontIndex searches this list by halves, so both must compare names in the same way. The
    // stable sort keeps the first entry of equal names in front, and that is the one which
    // survives the removal of duplicates.
    std::stable_sort(list.begin(), list.end(), [](const TQRRTFFont& a, const TQRRTFFont& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    // Fontconfig names a family once per style; the table needs it once.
    list.erase(std::unique(list.begin(), list.end(),
                           [](const TQRRTFFont& a, const TQRRTFFont& b) {
                               return a.Name.compare(b.Name, Qt::CaseInsensitive) == 0;
                           }),
               list.end());
}

int QRRTFFontIndex(const UnicodeString& Face)
{
    const std::vector<TQRRTFFont>& list = fontList();
    auto it = std::lower_bound(list.begin(), list.end(), Face, [](const TQRRTFFont& f, const UnicodeString& name) {
        return f.Name.compare(name, Qt::CaseInsensitive) < 0;
    });
    // The search gives the first name not below Face, which may be a different font, so equality
    // is still tested.
    if (it == list.end() || it->Name.compare(Face, Qt::CaseInsensitive) != 0)
        return -1;
    return static_cast<int>(it - list.begin());
}

UnicodeString QRRTFEscape(const UnicodeString& Text)
{
    UnicodeString out;
    out.reserve(Text.size());
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u > 0x7F) {
            // A code page trail byte could read as "\"; a Unicode word cannot.
            out += QStringLiteral("\\u") + QString::number(static_cast<std::int16_t>(u)) + u'?';
        } else {
            out += c;
        }
    }
    return out;
}

TQRRTFExportFilter::TQRRTFExportFilter(const UnicodeString& FileName) : TQRExportFilter(FileName) {}

TQRRTFExportFilter::~TQRRTFExportFilter() = default;

UnicodeString TQRRTFExportFilter::GetDescription()
{
    return QStringLiteral("RTF Export filter");
}

UnicodeString TQRRTFExportFilter::GetExtension()
{
    return QStringLiteral("RTF");
}

UnicodeString TQRRTFExportFilter::GetFilterName()
{
    return QStringLiteral("RTF File");
}

void TQRRTFExportFilter::readPageGeometry(bool& landscape, int& paperSize)
{
    // Without a report as owner, the margins stay at 720 twips, half an inch, and a length of 0
    // makes Start leave out the paper size.
    aTop = aBottom = aLeft = aRight = 720;
    aLength = aWidth = 0;
    landscape = false;
    paperSize = 0;
    auto* report = dynamic_cast<TCustomRororAvu*>(FOwner);
    if (!report)
        return;
    // The page answers in the report's current unit, so the unit is switched to inches for the
    // reading and put back afterwards. 1440 twips make an inch: a width of 8.5 becomes 12240.
    const TQRUnit saved = report->Units();
    report->SetUnits(TQRUnit::Inches);
    const TQRPage* page = report->Page();
    aLength = page->Length() * 1440;
    aWidth = page->Width() * 1440;
    aTop = page->TopMargin() * 1440;
    aBottom = page->BottomMargin() * 1440;
    aLeft = page->LeftMargin() * 1440;
    aRight = page->RightMargin() * 1440;
    landscape = page->Orientation() == poLandscape;
    paperSize = static_cast<int>(page->GetPaperSize());
    report->SetUnits(saved);
}

void TQRRTFExportFilter::Start(int PaperWidth, int PaperHeight, TFont* Font)
{
    // A later report of a concatenation finds the document open and must not write a second head.
    if (Started)
        return;
    bool landscape = false;
    int paperSize = 0;
    readPageGeometry(landscape, paperSize);
    // Has to come before the font table is written: the \f numbers in the text are indices into
    // this list, and the table numbers its fonts by the same indices.
    QRRTFFillFontList();
    // The document goes beside its name and replaces it only when whole.
    aFile = std::make_unique<TFileReplacement>(QFile::encodeName(FFilename).toStdString());
    // Text left from a run that failed midway must not get into the new document.
    aPending.clear();
    if (!aFile->Open()) {
        const UnicodeString reason = QString::fromLocal8Bit(aFile->Reason());
        aFile.reset();
        throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2").arg(FFilename, reason));
    }
    PendingPageBreak = false;
    // A point is about 3.53 tenths of a millimetre; a missing font or a size not above 0 counts as
    // 10 points.
    const int baseSize = Font && Font->Size() > 0 ? Font->Size() : 10;
    XFactor = baseSize * 3.5277777777777778;
    YFactor = kLineHeight;
    // A slot is 10 twips, or half a point, high. A paper height of 2970 gives 1683.8, so 1684
    // slots.
    LineCount = roundHalfEven(PaperHeight / YFactor);

    // The brace opened here spans the whole document and is closed by Finish.
    Header = QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720");
    if (aLength > 0)
        Header += QStringLiteral("\\paperh") + num(aLength) + QStringLiteral("\\paperw") + num(aWidth) +
                  QStringLiteral("\\psz") + QString::number(paperSize);
    Header += QStringLiteral("\\margl") + num(aLeft) + QStringLiteral("\\margr") + num(aRight) +
              QStringLiteral("\\margt") + num(aTop) + QStringLiteral("\\margb") + num(aBottom);
    if (landscape)
        Header += QStringLiteral("\\landscape");
    FontTable = QStringLiteral("{\\fonttbl");
    const std::vector<TQRRTFFont>& fonts = QRRTFFontList();
    // The clamp keeps a family number outside 0 to 7 from reading past the word table.
    for (size_t i = 0; i < fonts.size(); ++i)
        FontTable += QStringLiteral("{\\f") + QString::number(i) +
                     QString::fromLatin1(kFamilyWords[std::clamp(fonts[i].Family, 0, 7)]) + u' ' +
                     QRRTFEscape(fonts[i].Name) + QStringLiteral(";}");
    FontTable += u'}';
    ColorTable = QStringLiteral("{\\colortbl");
    // A colour value holds red in its low byte, then green, then blue.
    for (const TColor c : QRRTFUnit::Colors)
        ColorTable += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c & 0xFF).arg(c >> 8 & 0xFF).arg(c >> 16 & 0xFF);
    ColorTable += u'}';
    DefaultLanguage = QStringLiteral("\\deflang1033");
    writeLine(Header + FontTable);
    writeLine(ColorTable);
    writeLine(DefaultLanguage);
    // Set only once the head is written, so a Start that raised can be tried again.
    Started = true;
    TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}

void TQRRTFExportFilter::writeLine(const UnicodeString& line)
{
    // Also the outcome for each line that follows a failed write, because flushLines lets go of
    // the file.
    if (!aFile)
        throw EInOutError(QStringLiteral("File not open: \"%1\"").arg(FFilename));
    aPending += line.toLatin1() + "\r\n";  // escaped text is ASCII
    // Handed over in large pieces: one system call a line would cost more than the writing.
    if (aPending.size() >= 65536)
        flushLines();
}

void TQRRTFExportFilter::flushLines()
{
    const bool ok = aFile->Write(aPending.constData(), static_cast<size_t>(aPending.size()));
    aPending.clear();
    if (!ok) {
        // The reason is read before the reset, which destroys the object holding it. The pending
        // text is already dropped, so it cannot turn up in a later document.
        const UnicodeString reason = QString::fromLocal8Bit(aFile->Reason());
        aFile.reset();
        throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(FFilename, reason));
    }
}

void TQRRTFExportFilter::CreateRTFLines()
{
    // Slots exist only while a page is open; EndPage takes an empty list to mean that there is
    // nothing to write.
    RTFLines.clear();
    for (int i = 0; i < LineCount; ++i)
        RTFLines.push_back(std::make_unique<TQRRTFLineItem>());
}

void TQRRTFExportFilter::DestroyRTFLines()
{
    RTFLines.clear();
}

void TQRRTFExportFilter::NewPage()
{
    DestroyRTFLines();
    CreateRTFLines();
    TQRExportFilter::NewPage();
}

void TQRRTFExportFilter::TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
                                 const UnicodeString& Text)
{
    (void)BGColor;
    auto item = std::make_unique<TQRRTFItem>();
    // Escaped on arrival, so EndPage can join the text to its control words as it is.
    item->Text = QRRTFEscape(Text);
    item->x = X;
    item->y = Y;
    item->Alignment = Alignment;
    if (Font) {
        // Resolved to plain RGB, because EndPage looks for an exact match in the colour table.
        item->FontColor = ColorToRGB(Font->Color());
        item->FontStyle = Font->Style();
        // The document counts sizes in half-points: 12 points become 24.
        item->FontSize = (Font->Size() > 0 ? Font->Size() : 10) * 2;
        item->RTFFont = QRRTFFontIndex(Font->Name());
    } else {
        item->FontSize = 20;
    }
    // NaN fails every comparison, so it would pass the range test below and reach the conversion
    // to an index.
    if (!std::isfinite(Y) || !std::isfinite(X))
        return;
    // Y = 500 gives 283.46 and so slot 283. Texts whose heights round to the same slot become one
    // paragraph.
    const Extended slotValue = std::nearbyint(Y / YFactor);
    if (slotValue < 0 || slotValue >= LineCount || static_cast<size_t>(slotValue) >= RTFLines.size())
        return;
    auto& items = RTFLines[static_cast<size_t>(slotValue)]->RTFItems;
    // Runs stay sorted by X because EndPage gives each its own tab stop and steps through the
    // stops in this order.
    auto at = std::upper_bound(items.begin(), items.end(), X,
                               [](Extended x, const std::unique_ptr<TQRRTFItem>& i) { return x < i->x; });
    items.insert(at, std::move(item));
}

void TQRRTFExportFilter::TextOutRec(const TExportInfoRec& ExportInfo)
{
    TextOut(ExportInfo.Xpos, ExportInfo.Ypos, ExportInfo.Font, ExportInfo.BGColor, ExportInfo.Alignment,
            ExportInfo.Text);
}

void TQRRTFExportFilter::EndPage()
{
    // Without slots no page is open (before the first page, or after a page already written
    // when a concatenated report begins): writing then would repeat a page or break twice.
    if (RTFLines.empty()) {
        TQRExportFilter::EndPage();
        return;
    }
    // The break waits for the next page, so none trails after the last. The flag stays set once
    // text has been written, so a later page without texts still gets its break.
    if (PendingPageBreak)
        writeLine(QStringLiteral("{\\page }"));
    // The lowest position reached so far on the page, starting at the top margin; m below is the
    // largest font size so far, in half-points. Neither goes down within a page.
    Extended a = aTop * kTwipsToTenthMM;
    int m = 0;
    for (const auto& slot : RTFLines) {
        UnicodeString P, R;
        for (const auto& run : slot->RTFItems) {
            if (P.isEmpty()) {
                P = QStringLiteral("\\pard\\plain");
                // Space before the paragraph is the distance from the last position, less the line
                // height (a half-point is 10 twips) and the allowance. With a top margin of 127, a
                // first text at 300 gives 981 - 0 - 50 = 931. If it is 10 points high, a text at
                // 350 then gives 283 - 200 - 50 = 33. Nothing is written for 0 or less.
                const int n = roundHalfEven((run->y - a) * kTenthMMToTwips) - m * 10 - QRRTFUnit::SpacingAllowance;
                if (n > 0)
                    P += QStringLiteral("\\sb") + QString::number(n);
            }
            m = std::max(m, run->FontSize);
            a = std::max(a, run->y);
            P += run->Alignment == taRightJustify ? QStringLiteral("\\tqr")
                 : run->Alignment == taCenter     ? QStringLiteral("\\tqc")
                                                  : QStringLiteral("\\tql");
            // Tab stops count from the left margin, not the paper edge: with a margin of 720
            // twips, x = 300 gives 981 + 20 = 1001.
            P += QStringLiteral("\\tx") + QString::number(roundHalfEven(run->x * kTenthMMToTwips - aLeft) + 20);
            R += QStringLiteral("\\tab\\plain");
            // A face that is not installed gets no \f, so the document's default font, number 0,
            // applies.
            if (run->RTFFont >= 0)
                R += QStringLiteral("\\f") + QString::number(run->RTFFont);
            R += QStringLiteral("\\fs") + QString::number(run->FontSize);
            if (run->FontStyle.Contains(fsBold))
                R += QStringLiteral("\\b");
            if (run->FontStyle.Contains(fsItalic))
                R += QStringLiteral("\\i");
            if (run->FontStyle.Contains(fsUnderline))
                R += QStringLiteral("\\ul");
            if (run->FontStyle.Contains(fsStrikeOut))
                R += QStringLiteral("\\strike");
            // Starts at 1, as black needs no \cf. A colour outside the table is left out too and
            // prints in the default colour.
            for (int i = 1; i < 18; ++i) {
                if (run->FontColor == QRRTFUnit::Colors[i]) {
                    R += QStringLiteral("\\cf") + QString::number(i) + u' ';
                    break;
                }
            }
            R += u' ' + run->Text;
        }
        if (!R.isEmpty()) {
            writeLine(P);
            // The paragraph mark has a group of its own at half a point, so its size does not
            // count towards the line height.
            writeLine(QStringLiteral("{\\plain") + R + QStringLiteral("{\\fs1\\par}}"));
            PendingPageBreak = true;
        }
    }
    // With the slots gone, a second EndPage for the same page writes nothing.
    DestroyRTFLines();
    TQRExportFilter::EndPage();
}

void TQRRTFExportFilter::Finish()
{
    if (Concatenating)
        return;
    if (aFile && QRExportRunCancelled(*this)) {
        aFile.reset();  // the temporary goes, the file that was there stays
        aPending.clear();
    }
    if (aFile) {
        writeLine(QStringLiteral("\\par }"));
        flushLines();
        // Taken out of the filter before the commit, so a failed commit leaves no open file in it
        // while the reason can still be read.
        std::unique_ptr<TFileReplacement> file = std::move(aFile);
        if (!file->Commit())
            throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(FFilename, QString::fromLocal8Bit(file->Reason())));
    }
    DestroyRTFLines();
    Started = false;
    TQRExportFilter::Finish();
}

void TQRRTFExportFilter::StartConcat()
{
    // Cleared so that the first report of the group opens a new document.
    Started = false;
    Concatenating = true;
}

void TQRRTFExportFilter::EndConcat()
{
    // Must be cleared first, or Finish would return without closing the document.
    Concatenating = false;
    Finish();
}
