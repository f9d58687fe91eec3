/*
 * Builds the XML text of the workbook package's parts and the small conversions they need: column
 * letters, escaped text, colours and sheet names. The part builders append lines to the caller's
 * list and keep no state. The parts refer to each other by path and relationship id, so a change
 * to one name has to be made in each place that uses it, including the archive list in
 * QRXLSXFilter.cpp.
 */
#include "report/export/text/QRXLSXParts.h"

#include "platform/graphics/Colors.h"

namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
// Namespace names are compared literally by readers, so they must stay exact.
const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kOfficeRels = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kPackageRels = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

// The characters XML 1.0 allows. Others, such as most control characters, would make a whole part
// unreadable even when escaped.
bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

// Takes a column counted from 0. Letters have no zero digit, hence the n - 1 in each step: 26
// becomes 27, gives "A", then 26 / 26 = 1 gives another "A", so "AA". 25 is "Z", 16383 is "XFD".
UnicodeString num2XLCol(int n)
{
    UnicodeString s;
    for (++n; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

UnicodeString EntityReplace(const UnicodeString& S)
{
    UnicodeString out;
    out.reserve(S.size());
    // Goes by code points, so a character outside the basic plane is tested whole and not as two
    // surrogates.
    for (char32_t c : S.toUcs4()) {
        switch (c) {
        case U'&': out += QStringLiteral("&amp;"); break;
        case U'<': out += QStringLiteral("&lt;"); break;
        case U'>': out += QStringLiteral("&gt;"); break;
        case U'\'': out += QStringLiteral("&apos;"); break;
        case U'"': out += QStringLiteral("&quot;"); break;
        default:
            // Forbidden characters are dropped without a substitute.
            if (xmlChar(c))
                out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

UnicodeString ColTrans(TColor Color)
{
    const auto rgb = static_cast<unsigned>(ColorToRGB(Color)) & 0xFFFFFFu;
    // TColor keeps red in the lowest byte, while the file wants alpha, red, green, blue: 0x336699
    // becomes "FF996633". Alpha is always opaque.
    return QStringLiteral("FF%1%2%3")
        .arg(rgb & 0xFF, 2, 16, QChar(u'0'))
        .arg(rgb >> 8 & 0xFF, 2, 16, QChar(u'0'))
        .arg(rgb >> 16 & 0xFF, 2, 16, QChar(u'0'))
        .toUpper();
}

UnicodeString ValidSheetName(const UnicodeString& Name)
{
    UnicodeString s;
    for (const QChar c : Name)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            s += c;
    // Cuts to the 31 characters a sheet name may have before escaping, so no entity is cut in
    // half. "Q1/Q2: Sales" becomes "Q1Q2 Sales".
    s = EntityReplace(s.left(31).trimmed());
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

void Load_sheet1prolog(QStringList& list, const QStringList& colwidths)
{
    list << kDeclaration << QStringLiteral("<x:worksheet xmlns:x=\"%1\">").arg(kMain);
    // The column widths must come before the sheet data, and an empty cols element is not allowed,
    // so it is left out. Worksheet and sheetData stay open here; ProcessItems closes them.
    if (!colwidths.isEmpty())
        list << QStringLiteral("<x:cols>") << colwidths << QStringLiteral("</x:cols>");
    list << QStringLiteral("    <x:sheetData>");
}

void Load_workbook_file(QStringList& list, const UnicodeString& sheetname)
{
    // The r:id must be the id that Load_workbookdotrels_file gives the worksheet.
    list << kDeclaration << QStringLiteral("<x:workbook xmlns:r=\"%1\" xmlns:x=\"%2\">").arg(kOfficeRels, kMain)
         << QStringLiteral("    <x:sheets>")
         << QStringLiteral("        <x:sheet name=\"%1\" sheetId=\"1\" r:id=\"rId1\"/>").arg(ValidSheetName(sheetname))
         << QStringLiteral("    </x:sheets>") << QStringLiteral("</x:workbook>");
}

void Load_ContentTypes_file(QStringList& list)
{
    // The workbook part gets its type from the default for "xml"; any further XML part therefore
    // needs an override of its own, as the sheet and the styles have.
    list << kDeclaration
         << QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">")
         << QStringLiteral("    <Default Extension=\"xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>")
         << QStringLiteral("    <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>")
         << QStringLiteral("    <Override PartName=\"/xl/worksheets/sheet.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
         << QStringLiteral("    <Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>")
         << QStringLiteral("</Types>");
}

void Load_dotrels_file(QStringList& list)
{
    list << kDeclaration << QStringLiteral("<Relationships xmlns=\"%1\">").arg(kPackageRels)
         << QStringLiteral("    <Relationship Type=\"%1/officeDocument\" Target=\"/xl/workbook.xml\" Id=\"R9e4add5772f8421c\"/>").arg(kOfficeRels)
         << QStringLiteral("</Relationships>");
}

void Load_workbookdotrels_file(QStringList& list)
{
    // The workbook names the sheet by rId1; the styles are found by their relationship type.
    list << kDeclaration << QStringLiteral("<Relationships xmlns=\"%1\">").arg(kPackageRels)
         << QStringLiteral("    <Relationship Type=\"%1/worksheet\" Target=\"/xl/worksheets/sheet.xml\" Id=\"rId1\"/>").arg(kOfficeRels)
         << QStringLiteral("    <Relationship Target=\"/xl/styles.xml\" Type=\"%1/styles\" Id=\"rId2\"/>").arg(kOfficeRels)
         << QStringLiteral("</Relationships>");
}

void MakeStyles(QStringList& list, const QStringList& fontlist, const QStringList& fillslist, const QStringList& styleslist)
{
    // Elements here use the default namespace without the "x:" prefix, so the collected font, fill
    // and style elements must have none either. The order of the sections is fixed by the format.
    // Each cell style refers to border 0 and base style 0, the single entries written here.
    list << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")
         << QStringLiteral("<styleSheet xmlns=\"%1\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                           "mc:Ignorable=\"x14ac\" xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">")
                .arg(kMain)
         << QStringLiteral("<fonts count=\"%1\" >").arg(fontlist.size()) << fontlist << QStringLiteral("</fonts>")
         << QStringLiteral("<fills count=\"%1\" >").arg(fillslist.size()) << fillslist << QStringLiteral("</fills>")
         << QStringLiteral("<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>")
         << QStringLiteral("<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>")
         << QStringLiteral("<cellXfs count=\"%1\" >").arg(styleslist.size()) << styleslist << QStringLiteral("</cellXfs>")
         << QStringLiteral("</styleSheet>");
}
