/*
 * Streams a report into one worksheet of binary records, each a type word, a length word and its
 * data, low byte first. CreateStream writes the opening records and a provisional extent,
 * StorePage turns each page's grid into number and label cells through WriteData, and SaveStream
 * ends the sheet and goes back to fill in the true extent. The next free row is carried from page
 * to page in a constant of the report's expression environment and in FLastSheetrow. Bytes gather
 * in pending_, which must be flushed before the stream's position is read or moved.
 */
#include "report/export/text/QRXLSFilter.h"

#include "report/export/QRExportSettings.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/expr/QREnvironment.h"
#include "report/preview/QRProgress.h"

#include "platform/gui/PostedMessages.h"
#include "platform/gui/Forms.h"

#include <cstring>
#include <map>

const UnicodeString XLGlobRowName = QStringLiteral("___XLGlobRow");

namespace {

constexpr std::uint16_t kBOF = 0x0009;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kDimensions = 0x0000;
constexpr std::uint16_t kInteger = 0x0002;
constexpr std::uint16_t kNumber = 0x0003;
constexpr std::uint16_t kLabel = 0x0004;
constexpr std::uint16_t kEOF = 0x000A;
// The extent record counts rows to one past the last in 16 bits, so the last row is 65,534.
constexpr int kLastRow = 65534;
constexpr int kLastColumn = 255;
constexpr int kMaxLabelBytes = 255;

// The lead bytes of two-byte characters in code page 932; other bytes stand alone.
bool isLeadByte932(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The label's bytes, cut at a character boundary within the limit.
QByteArray labelBytes(const UnicodeString& text)
{
    QByteArray bytes = UnicodeToAnsi(text);
    if (bytes.size() <= kMaxLabelBytes)
        return bytes;
    // Walks whole characters from the start, since a trail byte cannot be told from a single one
    // by its value. With 254 single bytes followed by a two-byte character, 256 would pass the
    // limit, so the cut falls at 254.
    int cut = 0;
    for (int i = 0; i < bytes.size();) {
        const int step = isLeadByte932(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + step > kMaxLabelBytes)
            break;
        i += step;
        cut = i;
    }
    bytes.truncate(cut);
    return bytes;
}

// An empty range passes, so a lone sign or point counts as digits here; StorePage tests the
// conversion as well.
bool isDigits(const UnicodeString& s, qsizetype from, qsizetype to, bool allowPoint)
{
    bool point = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9')
            continue;
        if (allowPoint && c == u'.' && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

// Judges a text from `from`: a sign, then digits and one point, then maybe an exponent judged alike.
bool numericFrom(const UnicodeString& s, qsizetype from)
{
    if (from < s.size() && (s[from] == u'+' || s[from] == u'-'))
        ++from;
    for (qsizetype i = from; i < s.size(); ++i) {
        // "1.5E-3" is judged as "1.5" and then "-3". An E at the very end is no exponent and fails
        // the digit test.
        if ((s[i] == u'E' || s[i] == u'e') && i + 1 < s.size())
            return isDigits(s, from, i, true) && numericFrom(s, i + 1);
    }
    return isDigits(s, from, s.size(), true);
}

TCustomRororAvu* ownerReport(TComponent* owner)
{
    return dynamic_cast<TCustomRororAvu*>(owner);
}

void setGlobRow(TQREvEnvironment* env, int row)
{
    // Does nothing when the environment lacks the constant.
    if (TQREvElement* constant = env->GetConstant(XLGlobRowName))
        env->SetIntegerConstant(constant, row);
}

} // namespace

bool IsXLSNumeric(const UnicodeString& Text)
{
    const UnicodeString s = Trim(Text);
    if (s.isEmpty())
        return false;
    return numericFrom(s, 0);
}

TQRXLSFilter::TQRXLSFilter(const UnicodeString& FileName) : TQRAbstractExportFilter(FileName) {}

UnicodeString TQRXLSFilter::GetDescription()
{
    return QStringLiteral("Excel file format");
}

UnicodeString TQRXLSFilter::GetExtension()
{
    return QStringLiteral("XLS");
}

UnicodeString TQRXLSFilter::GetFilterName()
{
    return QStringLiteral("Excel spreadsheet");
}

bool TQRXLSFilter::GetStreaming()
{
    return true;
}

void TQRXLSFilter::Start(int PaperWidth, int PaperHeight, TFont* Font)
{
    // Finish counts the reports, so later members of a concatenation keep the open sheet and its
    // row count.
    if (Concatenating && FReportNum > 0)
        return;
    TQRAbstractExportFilter::Start(PaperWidth, PaperHeight, Font);
    // No page stored yet; StorePage afterwards keeps the row after the last line here.
    FLastSheetrow = -1;
}

void TQRXLSFilter::writeBytes(const void* data, int count)
{
    // Records are small: they collect here and go to the file in large writes.
    pending_.append(static_cast<const char*>(data), count);
    if (pending_.size() >= 65536)
        flush();
}

void TQRXLSFilter::flush()
{
    if (FStream && !pending_.isEmpty())
        FStream->WriteBuffer(pending_.constData(), static_cast<int>(pending_.size()));
    // Cleared even when there is no stream, so bytes without a file are dropped rather than kept
    // for the next one.
    pending_.clear();
}

void TQRXLSFilter::writeWord(std::uint16_t value)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>(value >> 8)};
    writeBytes(bytes, 2);
}

void TQRXLSFilter::WriteRecordHeader(std::uint16_t Type, std::uint16_t Length)
{
    writeWord(Type);
    writeWord(Length);
}

// First row, one past the last row, then the same for columns; with no cells, -1 + 1 gives 0. The
// record always takes 12 bytes, so SaveStream can write it again in the same place.
void TQRXLSFilter::writeDimensions()
{
    WriteRecordHeader(kDimensions, 8);
    writeWord(0);
    writeWord(static_cast<std::uint16_t>(lastRow_ + 1));
    writeWord(0);
    writeWord(static_cast<std::uint16_t>(lastCol_ + 1));
}

void TQRXLSFilter::CreateStream(const UnicodeString& FileName)
{
    TQRAbstractExportFilter::CreateStream(FileName);
    // Reset before the provisional extent is written, which reads both.
    lastRow_ = -1;
    lastCol_ = -1;
    // A worksheet on its own, its labels in code page 932, its extent filled in when it closes.
    WriteRecordHeader(kBOF, 4);
    writeWord(0);
    writeWord(0x0010);
    WriteRecordHeader(kCodePage, 2);
    writeWord(932);
    // The opening records, 8 and 6 bytes, must reach the stream first, or the position taken next
    // would point at them instead of the extent.
    flush();
    dimensionsOffset_ = FStream->Position();
    writeDimensions();
    if (TCustomRororAvu* report = ownerReport(FOwner)) {
        // The row constant is created if missing and set to 0, so the first page starts at the top
        // of the sheet.
        TQREvEnvironment* env = report->Functions();
        if (env->IndexOf(XLGlobRowName) < 0)
            env->AddFunction(XLGlobRowName, QStringLiteral("0"));
        setGlobRow(env, 0);
    }
}

void TQRXLSFilter::SaveStream()
{
    if (!FStream)
        return;
    // The end record has to be flushed before the position moves back, or it would land on the
    // extent. The second flush puts the extent in place before the base class takes over.
    WriteRecordHeader(kEOF, 0);
    flush();
    FStream->SetPosition(dimensionsOffset_);
    writeDimensions();
    flush();
    TQRAbstractExportFilter::SaveStream();
}

void TQRXLSFilter::Finish()
{
    // Counted before the early return, because Start and StorePage tell later reports of a
    // concatenation by this number.
    ++FReportNum;
    if (Concatenating)
        return;
    TQRAbstractExportFilter::Finish();
}

void TQRXLSFilter::EndConcat()
{
    // Cleared first, or Finish would only count and return.
    Concatenating = false;
    Finish();
}

void TQRXLSFilter::TextOutRec(const TExportInfoRec& ExportInfo)
{
    TQRAbstractExportFilter::TextOutRec(ExportInfo);
}

void TQRXLSFilter::WriteData(TCellType CellType, int Row, int Col, const UnicodeString& Text)
{
    if (CellType == CellBlank || CellType == CellBoolean || !FStream)
        return;
    // Tested before any byte is queued, so a refused cell leaves no partial record. The message
    // counts rows and columns from 1, the arguments from 0.
    if (Row < 0 || Col < 0 || Row > kLastRow || Col > kLastColumn) {
        // Nothing wraps onto earlier cells; the run fails and the file that was there stays.
        throw EQRError(QStringLiteral("The spreadsheet \"%1\" cannot hold a cell at row %2, column %3: a sheet "
                                      "of this kind ends at row %4 and column %5.")
                           .arg(FFilename)
                           .arg(Row + 1)
                           .arg(Col + 1)
                           .arg(kLastRow + 1)
                           .arg(kLastColumn + 1));
    }
    const unsigned char attributes[3] = {0, 0, 0};
    switch (CellType) {
    case CellInteger: {
        // Converted before the header is queued, so a conversion that raises leaves no header
        // without data.
        const std::int32_t value = StrToInt(Trim(Text));
        // 2 bytes of row, 2 of column, 3 of attributes and 4 of value make 11.
        WriteRecordHeader(kInteger, 11);
        writeWord(static_cast<std::uint16_t>(Row));
        writeWord(static_cast<std::uint16_t>(Col));
        writeBytes(attributes, 3);
        const unsigned char bytes[4] = {static_cast<unsigned char>(value & 0xFF),
            static_cast<unsigned char>((value >> 8) & 0xFF), static_cast<unsigned char>((value >> 16) & 0xFF),
            static_cast<unsigned char>((static_cast<std::uint32_t>(value) >> 24) & 0xFF)};
        writeBytes(bytes, 4);
        break;
    }
    case CellDouble: {
        const double value = static_cast<double>(StrToFloat(Trim(Text)));
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        unsigned char bytes[8];
        // Sent low byte first whatever the machine's own order: 1.0 ends in F0 3F.
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFF);
        WriteRecordHeader(kNumber, 15);
        writeWord(static_cast<std::uint16_t>(Row));
        writeWord(static_cast<std::uint16_t>(Col));
        writeBytes(attributes, 3);
        writeBytes(bytes, 8);
        break;
    }
    case CellLabel: {
        const QByteArray bytes = labelBytes(Text);
        // The 8 are row, column, attributes and the length byte; "Total" makes 13. One byte holds
        // the text length, hence the cut in labelBytes.
        WriteRecordHeader(kLabel, static_cast<std::uint16_t>(8 + bytes.size()));
        writeWord(static_cast<std::uint16_t>(Row));
        writeWord(static_cast<std::uint16_t>(Col));
        writeBytes(attributes, 3);
        const unsigned char length = static_cast<unsigned char>(bytes.size());
        writeBytes(&length, 1);
        if (!bytes.isEmpty())
            writeBytes(bytes.constData(), static_cast<int>(bytes.size()));
        break;
    }
    default:
        return;
    }
    // Only cells really written widen the extent.
    lastRow_ = std::max(lastRow_, Row);
    lastCol_ = std::max(lastCol_, Col);
}

void TQRXLSFilter::StorePage()
{
    TCustomRororAvu* report = ownerReport(FOwner);
    TQRPrinter* printer = report ? report->QRPrinter() : nullptr;
    TQREvEnvironment* env = report ? report->Functions() : nullptr;
    int row = 0;
    bool continues = false;
    if (env && env->IndexOf(XLGlobRowName) >= 0) {
        const TQREvResult value = env->Value(XLGlobRowName);
        row = value.Kind == resInt ? value.intResult : static_cast<int>(value.dblResult);
        // Only a page starting at row 0 sets the caption and shows progress.
        continues = row > 0;
    } else {
        // A report that did not open the file (the later members of a composite report)
        // continues below what is there, never over it.
        row = std::max(FLastSheetrow, 0);
    }
    if (!continues && FLineCount > 0 && printer) {
        // Only a progress window takes the caption; any other window the device reports to keeps its own.
        if (auto* progressForm = dynamic_cast<TQRProgressForm*>(printer->Client()))
            progressForm->SetCaption(QStringLiteral("Writing XLS file..."));
    }
    // For later reports of a concatenation the filter's own count decides, whatever their constant
    // says.
    if (FReportNum > 0)
        row = FLastSheetrow;

    // Column mode takes the controls' columns; a page whose texts carry none (all of them came
    // through TextOut) keeps the columns of their positions.
    bool byColumn = false;
    if (QRExportUnit::UseXLColumns) {
        for (const auto& entry : Entries)
            byColumn = byColumn || entry->Column > 0;
    }
    std::map<long long, TlineObj> lines;
    if (byColumn) {
        FColCount = 0;
        for (const auto& entry : Entries) {
            FColCount = std::max(FColCount, entry->Column);
            if (entry->YPos < 1)
                continue;
            TlineObj& line = lines[static_cast<long long>(entry->YPos)];
            line.YPos = entry->YPos;
            line.Entries.push_back(entry.get());
        }
        // Matches the map's size, so lineIt, which moves once per line, stays valid for each pass
        // of the loop.
        FLineCount = static_cast<int>(lines.size());
    }
    auto lineIt = lines.begin();
    for (int line = 1; line <= FLineCount; ++line) {
        if (printer && !continues) {
            printer->SetProgress((line - 1) * 100 / FLineCount);
            ProcessPendingMessages();
        }
        for (int column = 1; column <= FColCount; ++column) {
            UnicodeString text;
            if (byColumn) {
                // Of several texts in one column the last wins; a text with column 0 matches none
                // and is left out.
                for (TTextEntry* entry : lineIt->second.Entries) {
                    if (entry->Column == column)
                        text = entry->FText;
                }
            } else {
                text = GetText(column, line);
            }
            if (text.isEmpty())
                continue;
            // Grouping commas go for the number test only: "1,234.50" is stored as 1234.5, while a
            // label keeps its commas.
            UnicodeString number = text;
            number.remove(u',');
            long double value = 0;
            // Both tests are needed: the first judges the shape but lets a lone "-" through, the
            // second checks that it converts.
            if (IsXLSNumeric(number) && TryStrToFloat(Trim(number), &value))
                WriteData(CellDouble, row, column - 1, number);
            else
                WriteData(CellLabel, row, column - 1, text);
        }
        if (byColumn)
            ++lineIt;
        // Moves on for an empty line too, so the page's vertical gaps are kept.
        ++row;
    }
    // The row after the page's last line: 40 lines from row 0 give 40, where the next page begins.
    FLastSheetrow = std::max(FLastSheetrow, row);
    if (env)
        setGlobRow(env, row);
}

bool TQRXLSFilter::getUseXLCols() const
{
    return QRExportUnit::UseXLColumns;
}

void TQRXLSFilter::setUseXLCols(bool Value)
{
    // Changes the setting for every filter object, not just this one.
    QRExportUnit::UseXLColumns = Value;
}
