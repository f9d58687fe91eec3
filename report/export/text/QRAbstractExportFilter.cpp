/*
 * Collects the texts of a page, turns their positions into column and line numbers and keeps the
 * output in memory until the export ends. Start checks the target file and opens the stream;
 * TextOut adds entries; EndPage numbers them, calls StorePage for a derived filter to write them,
 * and drops them. Finish then puts the file in place unless the run was cancelled. Numbering
 * overwrites the positions inside the entries, so GetText by cell makes sense from StorePage,
 * between numbering and clearing.
 */
#include "report/export/text/QRAbstractExportFilter.h"

#include "report/export/QRExportRunState.h"
#include "report/export/QRExportSettings.h"
#include "report/export/text/QRPositions.h"

#include "platform/rtl/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <cmath>

namespace {

// One point is 1/72 inch: 25.4 mm / 72 = 0.35278 mm, or 3.5278 tenths.
constexpr Extended kPointInTenthsOfMillimetre = 3.5277777777777778;

long long cellKey(long long column, long long line)
{
    return (column << 32) ^ (line & 0xFFFFFFFF);
}

bool isWhole(Extended v)
{
    // The size limit keeps the later casts to integers in range and both numbers within their half
    // of a cell key. NaN and infinities fail the first test.
    return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 2147483647.0;
}

} // namespace

void RequireReplaceableFile(const UnicodeString& FileName)
{
    TFileRefusal refused;
    // A missing folder is reported as ENOENT without asking CanReplaceFile. In the other case the
    // answer is read from refused, not from the return value.
    if (!QFileInfo(FileName).absoluteDir().exists())
        refused = TFileRefusal::OfError(ENOENT);
    else
        CanReplaceFile(NativePath(FileName), &refused);
    if (refused)
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, QString::fromStdString(RefusalSystemWords(refused))));
}

Extended CharCellSize(const TFont* font)
{
    const int size = font ? font->Size() : 0;
    // A null font also takes the 10 point fallback, 35.28 tenths of a millimetre; 12 points give
    // 42.33.
    return (size > 0 ? size : 10) * kPointInTenthsOfMillimetre;
}

TQRAbstractExportFilter::TQRAbstractExportFilter(const UnicodeString& FileName) : TQRExportFilter(FileName) {}

TQRAbstractExportFilter::~TQRAbstractExportFilter() = default;

UnicodeString TQRAbstractExportFilter::GetDescription()
{
    return UnicodeString();
}

UnicodeString TQRAbstractExportFilter::GetExtension()
{
    return UnicodeString();
}

UnicodeString TQRAbstractExportFilter::GetFilterName()
{
    return QStringLiteral("QRAbstract");
}

void TQRAbstractExportFilter::Start(int PaperWidth, int PaperHeight, TFont* Font)
{
    // Comes first so that a refused file throws before the entries and fonts of this object are
    // touched.
    CreateStream(FFilename);
    Entries.clear();
    FFont = std::make_unique<TFont>();
    if (Font)
        FFont->Assign(Font);
    FActiveFont = std::make_unique<TFont>();
    FCharHeight = FCharWidth = CharCellSize(Font);
    FPaperHeight = PaperHeight;
    FPaperWidth = PaperWidth;
    // A first estimate from the paper: 2970 tenths at 10 points is 84.19, so 84 lines.
    // ConvertToLines replaces it with the real number once a page is numbered.
    FLineCount = static_cast<int>(std::nearbyint(PaperHeight / FCharHeight));
    FPageProcessed = false;
    PositionLatitude = 4.0;
    TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}

void TQRAbstractExportFilter::CreateStream(const UnicodeString& FileName)
{
    RequireReplaceableFile(FileName);
    FStream = std::make_unique<TMemoryStream>();
}

void TQRAbstractExportFilter::SaveStream()
{
    // With no stream, or one that is not a memory stream, nothing is written.
    if (auto* memory = dynamic_cast<TMemoryStream*>(FStream.get()))
        WriteFileAtomically(FFilename, memory->Bytes());
}

void TQRAbstractExportFilter::CloseStream()
{
    try {
        FStream.reset();
    } catch (...) {
        // A file that fails to close has nothing more to lose; the export goes on.
    }
}

void TQRAbstractExportFilter::NewPage()
{
    ClearEntries();
    FPageProcessed = false;
    FActiveFont = std::make_unique<TFont>();
    TQRExportFilter::NewPage();
}

void TQRAbstractExportFilter::EndPage()
{
    // Must run before ClearEntries, since StorePage works on the entries.
    ProcessPage();
    ClearEntries();
    TQRExportFilter::EndPage();
}

void TQRAbstractExportFilter::Finish()
{
    ClearEntries();
    FFont.reset();
    FActiveFont.reset();
    try {
        if (!QRExportRunCancelled(*this))
            SaveStream();
    } catch (...) {
        // The stream and the base class are wound up on failure too, before the error goes on to
        // the caller.
        CloseStream();
        TQRExportFilter::Finish();
        throw;
    }
    CloseStream();
    TQRExportFilter::Finish();
}

void TQRAbstractExportFilter::TextOut(Extended X, Extended Y, TFont* Font, TColor, TAlignment Alignment,
                                      const UnicodeString& Text)
{
    auto entry = std::make_unique<TTextEntry>();
    entry->XPos = X;
    entry->YPos = Y;
    entry->FText = Text;
    entry->FAlignment = Alignment;
    entry->TextFont = std::make_unique<TFont>();
    if (Font)
        entry->TextFont->Assign(Font);
    Entries.push_back(std::move(entry));
    cellsBuilt_ = false;
}

void TQRAbstractExportFilter::TextOutRec(const TExportInfoRec& ExportInfo)
{
    // The qualified call bypasses an overriding TextOut in a derived filter, so the last entry is
    // surely the one just added when the two fields are filled in.
    TQRAbstractExportFilter::TextOut(ExportInfo.Xpos, ExportInfo.Ypos, ExportInfo.Font, ExportInfo.BGColor,
                                     ExportInfo.Alignment, ExportInfo.Text);
    Entries.back()->Column = ExportInfo.Column;
    Entries.back()->ExportAs = ExportInfo.ExportAs;
}

void TQRAbstractExportFilter::ProcessPage()
{
    FPageProcessed = true;
    ConvertToColumns();
    ConvertToLines();
    // The cell map is keyed by position, and both conversions have just changed the positions.
    cellsBuilt_ = false;
    StorePage();
}

void TQRAbstractExportFilter::StorePage() {}

void TQRAbstractExportFilter::ConvertToColumns()
{
    // Two passes are needed: a column number depends on the positions of the whole page.
    // Afterwards XPos holds a column number instead of a distance, so a second run would number
    // the numbers.
    TQRPositions positions;
    positions.FPositionLatitude = PositionLatitude;
    positions.BeginUpdate();
    for (const auto& entry : Entries)
        positions.Add(entry->XPos);
    positions.EndUpdate();
    FColCount = 0;
    for (const auto& entry : Entries) {
        entry->XPos = positions.NewPosition(entry->XPos);
        FColCount = std::max(FColCount, static_cast<int>(entry->XPos));
    }
}

void TQRAbstractExportFilter::ConvertToLines()
{
    // Unlike for columns, no latitude is set here, so PositionLatitude has no effect on lines.
    TQRPositions positions;
    positions.BeginUpdate();
    for (const auto& entry : Entries)
        positions.Add(entry->YPos);
    positions.EndUpdate();
    FLineCount = 0;
    for (const auto& entry : Entries) {
        entry->YPos = positions.NewPosition(entry->YPos);
        FLineCount = std::max(FLineCount, static_cast<int>(entry->YPos));
    }
}

UnicodeString TQRAbstractExportFilter::GetText(Extended X, Extended Y, TFont** Font)
{
    TTextEntry* found = nullptr;
    // Whole coordinates, as on a numbered page, use the map; others need an exact match in a
    // linear search.
    if (isWhole(X) && isWhole(Y)) {
        if (!cellsBuilt_) {
            cells_.clear();
            for (const auto& entry : Entries) {
                // emplace leaves an existing key alone, so the earliest entry of a cell wins, as
                // in the linear search.
                if (isWhole(entry->XPos) && isWhole(entry->YPos))
                    cells_.emplace(cellKey(static_cast<long long>(entry->XPos), static_cast<long long>(entry->YPos)),
                                   entry.get());
            }
            cellsBuilt_ = true;
        }
        const auto it = cells_.find(cellKey(static_cast<long long>(X), static_cast<long long>(Y)));
        if (it != cells_.end())
            found = it->second;
    } else {
        for (const auto& entry : Entries) {
            if (entry->XPos == X && entry->YPos == Y) {
                found = entry.get();
                break;
            }
        }
    }
    if (!found)
        return UnicodeString();
    // The entry keeps ownership of the font, so the pointer is good only until the entries are
    // cleared.
    if (Font)
        *Font = found->TextFont.get();
    return found->FText;
}

void TQRAbstractExportFilter::ClearEntries()
{
    // The map holds plain pointers into Entries, so both are emptied together.
    Entries.clear();
    cells_.clear();
    cellsBuilt_ = false;
}

void TQRAbstractExportFilter::WriteToStream(const UnicodeString& Text)
{
    // WriteBuffer takes bytes, two per UTF-16 unit: "AB" writes 4. Without a stream the text is
    // dropped.
    if (FStream && !Text.isEmpty())
        FStream->WriteBuffer(Text.utf16(), static_cast<int>(Text.size() * 2));
}

void TQRAbstractExportFilter::WriteLnToStream(const UnicodeString& Text)
{
    WriteToStream(Text + QStringLiteral("\r\n"));
}

TExportTextEncoding TQRAbstractExportFilter::GetEncoding() const
{
    return QRExportUnit::TextEncoding;
}

void TQRAbstractExportFilter::SetEncoding(TExportTextEncoding Value)
{
    QRExportUnit::TextEncoding = Value;
}
