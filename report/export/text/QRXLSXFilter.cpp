/*
 * Collects the texts of a report run in memory and builds an xlsx package from them at the end. A
 * record that is kept becomes an item holding its escaped text, its height on the continuous sheet
 * and the number of its cell style. Fonts, fills and styles gather in lists on the way, and their
 * list positions are the numbers the cells refer to. Finishing the run sorts the items, derives
 * rows from their heights and zips the sheet with the parts built in QRXLSXParts. Sheet name,
 * margin and the old column rule are unit-wide, so the component and every filter share them.
 */
#include "report/export/text/QRXLSXFilter.h"

#include "report/export/QRExportRunState.h"
#include "report/export/text/QRXLSXParts.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ZipArchive.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <set>

namespace QRXLSXUnit {
UnicodeString WorkSheetname = QStringLiteral("Untitled Sheet");
// Read when the sheet is written, not when texts are collected, so a value set after the filter
// was created still counts.
int SheetLeftMargin = 0;
bool QR506Compat = false;
} // namespace QRXLSXUnit

namespace {

// The highest column a sheet has (XFD), counted from 0.
constexpr int kLastColumn = 16383;

// Built-in number formats: the list skips the scientific format (11) that spreadsheets keep
// between the percentages and the fractions.
int numFmtId(TXLNumFormat format)
{
    // Relies on the order of TXLNumFormat: inserting or moving a value there changes the formats
    // written for the values after it.
    const int ordinal = static_cast<int>(format);
    return ordinal >= nfFraction ? ordinal + 1 : ordinal;
}

// The byte order mark and toUtf8 go with the UTF-8 named in the XML declarations; all three must
// change together.
QByteArray partBytes(const QStringList& lines)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QString& line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

} // namespace

bool IsXLSXPlainNumber(const UnicodeString& Text)
{
    // Accepts "5.", ".5" and "-1.2E+3"; refuses an empty text, a lone sign, a lone "." and
    // "1,234".
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return plain.match(Text).hasMatch();
}

TQXLSXAbstractExportFilter::TQXLSXAbstractExportFilter(const UnicodeString& FileName) : TQRExportFilter(FileName) {}

UnicodeString TQXLSXAbstractExportFilter::GetDescription()
{
    return {};
}

UnicodeString TQXLSXAbstractExportFilter::GetExtension()
{
    return QStringLiteral("xlsx");
}

UnicodeString TQXLSXAbstractExportFilter::GetFilterName()
{
    return QStringLiteral("QRAbstract");
}

void TQXLSXAbstractExportFilter::Start(int, int, TFont*)
{
    // Leaves collected cells and the page offset alone, so a further report of a concatenation
    // adds to the same sheet.
    FActive = true;
}

void TQXLSXAbstractExportFilter::NewPage()
{
    FPageProcessed = false;
    TQRExportFilter::NewPage();
}

void TQXLSXAbstractExportFilter::EndPage()
{
    ProcessPage();
    TQRExportFilter::EndPage();
}

void TQXLSXAbstractExportFilter::ProcessPage()
{
    FPageProcessed = true;
}

// Also sets the unit-wide margin, so merely creating a filter with an unmarked name changes it.
// "+++out.xlsx" gives "out.xlsx" and leaves the margin as it is.
static UnicodeString withoutPreviewMark(const UnicodeString& FileName)
{
    if (FileName.startsWith(QStringLiteral("+++")))
        return FileName.mid(3);
    QRXLSXUnit::SheetLeftMargin = 1;
    return FileName;
}

TQRXLSXDocumentFilter::TQRXLSXDocumentFilter(const UnicodeString& FileName)
    : TQXLSXAbstractExportFilter(withoutPreviewMark(FileName))
{
    // Equals the element TextOutRec builds for plain black Arial at 10 points, so a text without a
    // font gets font 0.
    fontlist << QStringLiteral("<font><sz val=\"10\"/><name val=\"Arial\"/><color rgb=\"FF000000\"/></font>");
    styleslist << QStringLiteral("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
    // Fill 0 means no background. The two solid fills hold places 1 and 2; ColTrans always starts
    // with "FF", so no collected colour matches them and the first one gets number 3.
    fillslist << QStringLiteral("<fill><patternFill patternType=\"none\"/></fill>")
              << QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"BADBADEF\"/></patternFill></fill>")
              << QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FADEFADE\"/></patternFill></fill>");
}

UnicodeString TQRXLSXDocumentFilter::GetDescription()
{
    return QStringLiteral("XLSX spreadsheet");
}

UnicodeString TQRXLSXDocumentFilter::GetExtension()
{
    return QStringLiteral("xlsx");
}

UnicodeString TQRXLSXDocumentFilter::GetFilterName()
{
    return QStringLiteral("XLSX spreadsheet");
}

bool TQRXLSXDocumentFilter::GetStreaming()
{
    return false;
}

// The returned index is written into the styles part as an id, so entries may only be appended,
// never removed or reordered.
int TQRXLSXDocumentFilter::lookup(QStringList& list, const UnicodeString& element)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].compare(element, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    list << element;
    return static_cast<int>(list.size() - 1);
}

void TQRXLSXDocumentFilter::TextOutRec(const TExportInfoRec& ExportInfo)
{
    if (ExportInfo.Column < 1 && !QRXLSXUnit::QR506Compat)
        return;
    XLXSTextItem item;
    item.col = ExportInfo.Column;
    item.X = ExportInfo.Xpos;
    item.Y = ExportInfo.Ypos + FPageYOffset;
    // Item heights include the page offset, so this maximum runs over all pages and NewPage can
    // take it as the next offset.
    FMaxYValue = std::max(FMaxYValue, item.Y);
    item.exportAs = ExportInfo.ExportAs;
    UnicodeString text = ExportInfo.Text;
    if (item.exportAs == exptFormula && text.startsWith(u'='))
        text.remove(0, 1);  // the cell's formula element holds no "="
    if (item.exportAs == exptNumeric && !IsXLSXPlainNumber(text))
        item.exportAs = exptText;  // "1,234" in a value element makes the file unreadable
    // Must follow the "=" and number checks, which need the raw text, and must happen only once,
    // or the "&" of an entity would be escaped again.
    item.text = EntityReplace(text);
    item.XLNumFormat = ExportInfo.XLNumFormat;
    item.controlName = Trim(ExportInfo.ControlName).isEmpty() ? QStringLiteral("noname") : ExportInfo.ControlName;
    int points = 10;
    if (const TFont* font = ExportInfo.Font) {
        item.fontname = font->Name();
        points = font->Size() > 0 ? font->Size() : 10;
        item.fontbold = font->Style().Contains(fsBold);
        item.fontitalic = font->Style().Contains(fsItalic);
        item.fontstrike = font->Style().Contains(fsStrikeOut);
        item.fontcolor = ColorToRGB(font->Color()) & 0xFFFFFF;
    } else {
        item.fontname = QStringLiteral("Arial");
    }
    UnicodeString fontElement = QStringLiteral("<font>");
    if (item.fontbold)
        fontElement += QStringLiteral("<b/>");
    if (item.fontitalic)
        fontElement += QStringLiteral("<i/>");
    // Points are filled in first; the two-argument call then replaces both remaining places in one
    // pass, so a "%" in the font name is not taken for a place marker.
    fontElement += QStringLiteral("<sz val=\"%1\"/><name val=\"%2\"/><color rgb=\"%3\"/></font>")
                       .arg(points)
                       .arg(EntityReplace(item.fontname), ColTrans(item.fontcolor));
    const int fontNumber = lookup(fontlist, fontElement);
    int fillNumber = 0;
    // White counts as no background and keeps fill 0, so such cells share styles with unfilled
    // ones.
    if (ExportInfo.BGColor != clNone && (ColorToRGB(ExportInfo.BGColor) & 0xFFFFFF) != 0xFFFFFF)
        fillNumber = lookup(fillslist, QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"%1\"/></patternFill></fill>")
                                           .arg(ColTrans(ExportInfo.BGColor)));
    const UnicodeString align = ExportInfo.Alignment == taLeftJustify    ? QStringLiteral("left")
                                : ExportInfo.Alignment == taRightJustify ? QStringLiteral("right")
                                                                         : QStringLiteral("center");
    // From here on fontsize is the index into the cell styles, not a point size. These elements
    // always carry an alignment, so none equals the entry 0 set up by the constructor.
    item.fontsize = lookup(styleslist, QStringLiteral("<xf numFmtId=\"%1\" fontId=\"%2\" fillId=\"%3\" borderId=\"0\" xfId=\"0\">"
                                                      "<alignment vertical=\"center\" horizontal=\"%4\"/></xf>")
                                           .arg(numFmtId(item.XLNumFormat))
                                           .arg(fontNumber)
                                           .arg(fillNumber)
                                           .arg(align));
    FItems.push_back(std::move(item));
}

void TQRXLSXDocumentFilter::NewPage()
{
    ++FPagenumber;
    // With the lowest text so far at 700, a text at 20 on the new page is placed at 720. Before
    // any text the offset stays 0.
    FPageYOffset = FMaxYValue;
    TQXLSXAbstractExportFilter::NewPage();
}

void TQRXLSXDocumentFilter::EndPage()
{
    ProcessPage();
}

void TQRXLSXDocumentFilter::SetColWidths(int startcol, int endcol, Extended cwidth)
{
    // Columns are written as given, counted from 1 and without the left margin. A reversed range
    // or a negative width is ignored; QString::number always uses "." as the decimal sign.
    if (endcol >= startcol && cwidth >= 0)
        colwidths << QStringLiteral("  <x:col min=\"%1\" max=\"%2\" width=\"%3\" customWidth=\"1\"/>")
                         .arg(startcol)
                         .arg(endcol)
                         .arg(QString::number(cwidth, 'g', QLocale::FloatingPointShortest));
}

void TQRXLSXDocumentFilter::ProcessItems()
{
    // Top to bottom by truncated height, then by column, then in arrival order.
    std::vector<size_t> order(FItems.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Heights 100.2 and 100.9 share a row, 101.0 starts the next one.
    auto rowOf = [this](size_t i) { return std::trunc(FItems[i].Y); };
    // Sorts indices, so the items stay where they are; the stable sort keeps arrival order for
    // equal height and column.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (rowOf(a) != rowOf(b))
            return rowOf(a) < rowOf(b);
        return FItems[a].col < FItems[b].col;
    });

    QStringList sheet1;
    Load_sheet1prolog(sheet1, colwidths);
    std::set<UnicodeString> celldupcheck;
    int rowno = 1;
    for (size_t k = 0; k < order.size(); ++k) {
        const XLXSTextItem& item = FItems[order[k]];
        if (k == 0)
            sheet1 << QStringLiteral("   <x:row>");
        else if (rowOf(order[k]) != rowOf(order[k - 1])) {
            // Row elements carry no number, so their position must agree with rowno. Rows are
            // numbered without gaps: heights 12, 40 and 95 become rows 1, 2 and 3. A row is opened
            // before its columns are checked, so it counts even if all its cells are skipped.
            sheet1 << QStringLiteral("   </x:row>") << QStringLiteral("   <x:row>");
            ++rowno;
        }
        int c = item.col;
        // Turns the column into one counted from 0: with margin 1, column 3 becomes 3 and lands in
        // "D"; with margin 0 it becomes 2, "C". Under the old rule the number is used unchanged,
        // so 0 is "A".
        if (c >= 1 && !QRXLSXUnit::QR506Compat)
            c = c + QRXLSXUnit::SheetLeftMargin - 1;
        if (c < 0 || c > kLastColumn)
            continue;  // no such column on a sheet
        const UnicodeString ref = num2XLCol(c) + QString::number(rowno);
        // Two texts with one column and one truncated height clash. The run's cells are then
        // dropped before anything is written, so an existing file stays as it was.
        if (!celldupcheck.insert(ref).second) {
            ShowMessage(QStringLiteral("Duplicate cell reference detected - please check 'XLColumn' property of ") +
                        item.controlName);
            FItems.clear();
            return;
        }
        const QString s = QString::number(item.fontsize);
        switch (item.exportAs) {
        case exptNumeric:
            sheet1 << QStringLiteral("    <x:c r=\"%1\" s=\"%2\"><x:v>%3</x:v></x:c>").arg(ref, s, item.text);
            break;
        case exptFormula:
            sheet1 << QStringLiteral("    <x:c r=\"%1\" s=\"%2\"><x:f>%3</x:f></x:c>").arg(ref, s, item.text);
            break;
        default:
            // Text is stored in the cell itself, so the package needs no shared string part. The
            // single arg call keeps a "%1" inside the text from being replaced.
            sheet1 << QStringLiteral("    <x:c r=\"%1\" t=\"inlineStr\" s=\"%2\"><x:is><x:t>%3</x:t> </x:is></x:c>").arg(ref, s, item.text);
        }
    }
    // Without items no row was opened; the workbook is still written, with an empty sheet.
    if (!order.empty())
        sheet1 << QStringLiteral("   </x:row>");
    sheet1 << QStringLiteral(" </x:sheetData>") << QStringLiteral(" </x:worksheet>");

    QStringList contentTypes, dotrels, workbookRels, workbook, styles;
    Load_ContentTypes_file(contentTypes);
    Load_dotrels_file(dotrels);
    Load_workbookdotrels_file(workbookRels);
    Load_workbook_file(workbook, QRXLSXUnit::WorkSheetname);
    MakeStyles(styles, fontlist, fillslist, styleslist);
    // The part names must match the targets and overrides spelled out in QRXLSXParts, or a reader
    // cannot find the parts. If writing raises, the items are not cleared.
    WriteZipArchive(FFilename,
                    {{QStringLiteral("[Content_Types].xml"), partBytes(contentTypes)},
                     {QStringLiteral("_rels/.rels"), partBytes(dotrels)},
                     {QStringLiteral("xl/_rels/workbook.xml.rels"), partBytes(workbookRels)},
                     {QStringLiteral("xl/workbook.xml"), partBytes(workbook)},
                     {QStringLiteral("xl/styles.xml"), partBytes(styles)},
                     {QStringLiteral("xl/worksheets/sheet.xml"), partBytes(sheet1)}},
                    QDateTime::currentDateTime());
    FItems.clear();
}

void TQRXLSXDocumentFilter::Finish()
{
    // Between concatenated reports nothing is written and the base is not finished; the items wait
    // for EndConcat.
    if (Concatenating)
        return;
    if (!QRExportRunCancelled(*this))  // a cancelled run leaves the file that was there
        ProcessItems();
    TQXLSXAbstractExportFilter::Finish();
}

void TQRXLSXDocumentFilter::EndConcat()
{
    // Has to be cleared first, or Finish would return without writing.
    Concatenating = false;
    Finish();
}

TQRXLSXFilter::TQRXLSXFilter(TComponent* AOwner) : TComponent(AOwner)
{
    if (QRExportFilterLibrary)
        QRExportFilterLibrary->AddFilter(QRExportFilterClassOf<TQRXLSXDocumentFilter>(QStringLiteral("TQRXLSXDocumentFilter")));
}

TQRXLSXFilter::~TQRXLSXFilter()
{
    // The library is checked again because it may be gone by now; the class and name must be those
    // used when adding.
    if (QRExportFilterLibrary)
        QRExportFilterLibrary->RemoveFilter(QRExportFilterClassOf<TQRXLSXDocumentFilter>(QStringLiteral("TQRXLSXDocumentFilter")));
}

UnicodeString TQRXLSXFilter::WorkSheetname() const
{
    return QRXLSXUnit::WorkSheetname;
}

void TQRXLSXFilter::SetWorkSheetname(const UnicodeString& Value)
{
    QRXLSXUnit::WorkSheetname = Value;
}

int TQRXLSXFilter::SheetLeftMargin() const
{
    return QRXLSXUnit::SheetLeftMargin;
}

void TQRXLSXFilter::SetSheetLeftMargin(int Value)
{
    // Holds only until a filter is created with a name lacking "+++", which sets the margin back
    // to 1.
    QRXLSXUnit::SheetLeftMargin = Value;
}

bool TQRXLSXFilter::QR506Compat() const
{
    return QRXLSXUnit::QR506Compat;
}

void TQRXLSXFilter::SetQR506Compat(bool Value)
{
    // Consulted both when texts are collected and when columns are computed, so it should not
    // change during a run.
    QRXLSXUnit::QR506Compat = Value;
}
