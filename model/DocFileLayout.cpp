// Reading and writing the "SETTING" and page-object sections of a document's settings text.
#include "DocFileLayout.h"

#include "Catalogue.h"
#include "CatalogueLookup.h"
#include "CsvLine.h"
#include "DocFile.h"
#include "DocFileLimits.h"
#include "DocFileText.h"
#include "NumberText.h"

#include "platform/rtl/IniFiles.h"

#include <QSet>
#include <algorithm>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace {

const UnicodeString kSetting = QStringLiteral("SETTING");

// A measure as "%Lf" writes it; reading takes the leading number, and anything that is not a
// plain finite number reads as 0.
Extended readMeasure(const TMemIniFile& ini, const UnicodeString& section, const UnicodeString& key)
{
    Extended value = 0;
    if (!ReadLeadingNumber(ini.ReadString(section, key, QStringLiteral("0.0")), &value))
        value = 0;
    return value;
}

// A measure is written as the reader takes it back, at double precision: a longer value (the
// upgrade computes in long double) would otherwise read back as another number and change at
// every save and open.
UnicodeString measureText(Extended value)
{
    return SPrintf("%Lf", static_cast<long double>(static_cast<double>(value)));
}

// A font number field: blanks, an optional sign and the digits up to the first other
// character; no digits read as 0, and values beyond 32 bits stop at the limit.
std::int32_t fontNumber(const UnicodeString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[i].unicode() - u'0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    return static_cast<std::int32_t>(value);
}

template <typename Row>
const Row& rowOr(const Row* rows, int count, std::int32_t index, std::int32_t fallback)
{
    return rows[index >= 0 && index < count ? index : fallback];
}

// The section of a record: paper code, kind code and name joined by "-". Empty when the record
// cannot have one: no name, or a name that would end the section header's line or bracket.
UnicodeString sectionOf(const typDocCompo& compo)
{
    if (compo.Name.isEmpty())
        return UnicodeString();
    for (QChar c : compo.Name) {
        if (c.unicode() < 0x20 || c == u']')
            return UnicodeString();
    }
    return rowOr(PaperDefs, PaperDefCount, compo.PaperIndex, PaperIndexA4P).Code + u'-'
           + rowOr(KindDefs, KindDefCount, compo.KindIndex, kindBill).Code + u'-' + compo.Name;
}

// Reads one page-object section into a new record; nullptr when the section is no page object.
std::unique_ptr<typDocCompo> readCompo(const TMemIniFile& ini, const UnicodeString& section)
{
    const qsizetype p = section.indexOf(u'-');
    if (p <= 0)
        return nullptr;
    const UnicodeString paperCode = Trim(section.left(p));
    const UnicodeString rest = Trim(section.mid(p + 1));
    UnicodeString kindCode = QStringLiteral("BILL");
    UnicodeString name = rest;
    const qsizetype q = rest.indexOf(u'-');
    if (q > 0) {
        kindCode = rest.left(q);
        name = rest.mid(q + 1);
    }
    if (name == QStringLiteral("DOCDATA"))
        return nullptr;

    auto compo = std::make_unique<typDocCompo>();
    compo->Name = name;
    compo->Alignment = static_cast<std::uint8_t>(ini.ReadInteger(section, QStringLiteral("ALIGNMENT"), 0));
    compo->Border = ini.ReadBool(section, QStringLiteral("BORDER"), false);
    compo->PaperIndex = FindPaperDef(paperCode)->Index;
    compo->KindIndex = FindKindDef(kindCode)->Index;
    compo->ObjectType = FindCompoTypeDef(ini.ReadString(section, QStringLiteral("TYPE"), UnicodeString()))->Index;
    if (compo->ObjectType == otUnknown) {
        const typCompoDef* def = FindCompoDef(name);
        compo->ObjectType = def ? def->ObjectType : otUnknown;
    }
    compo->Visible = ini.ReadBool(section, QStringLiteral("VISIBLE"), true);
    compo->Print = ini.ReadBool(section, QStringLiteral("PRINT"), true);
    compo->Left = readMeasure(ini, section, QStringLiteral("LEFT"));
    compo->Top = readMeasure(ini, section, QStringLiteral("TOP"));
    compo->Width = readMeasure(ini, section, QStringLiteral("WIDTH"));
    compo->Height = readMeasure(ini, section, QStringLiteral("HEIGHT"));
    compo->Font = ReadFontInfo(ini, section, QStringLiteral("FONT_INFO"));
    compo->Caption = DecodeDocText(ini.ReadString(section, QStringLiteral("CAPTION"), UnicodeString()));
    compo->RowNum = std::min(ini.ReadInteger(section, QStringLiteral("ROWNUM"), 0), MaxDocGridRows);
    compo->ColNum = std::min(ini.ReadInteger(section, QStringLiteral("COLNUM"), 0), MaxDocGridCols);
    compo->Figures = std::clamp(ini.ReadInteger(section, QStringLiteral("FIGURES"), 7), 0, MaxDocDigitBoxes);
    compo->FigureLine = ini.ReadBool(section, QStringLiteral("FIGURE_LINE"), false);
    compo->ZOrder = ini.ReadInteger(section, QStringLiteral("ZORDER"), 0);
    return compo;
}

void writeCompo(TMemIniFile& ini, const typDocCompo& compo)
{
    const UnicodeString section = sectionOf(compo);
    if (section.isEmpty())
        return;
    ini.WriteString(section, QStringLiteral("TYPE"),
                    rowOr(CompoTypeDefs, CompoTypeDefCount, compo.ObjectType, otUnknown).Code);
    ini.WriteInteger(section, QStringLiteral("ALIGNMENT"), compo.Alignment);
    ini.WriteBool(section, QStringLiteral("BORDER"), compo.Border);
    ini.WriteString(section, QStringLiteral("LEFT"), measureText(compo.Left));
    ini.WriteString(section, QStringLiteral("TOP"), measureText(compo.Top));
    ini.WriteString(section, QStringLiteral("WIDTH"), measureText(compo.Width));
    ini.WriteString(section, QStringLiteral("HEIGHT"), measureText(compo.Height));
    WriteFontInfo(ini, section, QStringLiteral("FONT_INFO"), compo.Font);
    ini.WriteString(section, QStringLiteral("CAPTION"), EncodeDocText(compo.Caption));
    ini.WriteBool(section, QStringLiteral("VISIBLE"), compo.Visible);
    ini.WriteBool(section, QStringLiteral("PRINT"), compo.Print);
    ini.WriteInteger(section, QStringLiteral("ZORDER"), compo.ZOrder);
    ini.WriteInteger(section, QStringLiteral("FIGURES"), compo.Figures);
    ini.WriteBool(section, QStringLiteral("FIGURE_LINE"), compo.FigureLine);
    ini.WriteInteger(section, QStringLiteral("ROWNUM"), compo.RowNum);
    ini.WriteInteger(section, QStringLiteral("COLNUM"), compo.ColNum);
}

// The first record of a paper and kind that bears a name, in list order.
typDocCompo* findInGroup(const typDocument& document, std::int32_t paper, std::int32_t kind, const UnicodeString& name)
{
    for (typDocCompo* compo : document.Compos) {
        if (compo && compo->PaperIndex == paper && compo->KindIndex == kind && compo->Name == name)
            return compo;
    }
    return nullptr;
}

UnicodeString headerCell(int column)
{
    return QStringLiteral("D_00_%1").arg(column, 2, 10, QChar(u'0'));
}

// Inserts the unit column as column 3 of one group's grid, when the group has what it needs.
void insertUnitColumn(typDocument& document, std::int32_t paper, std::int32_t kind)
{
    typDocCompo* grid = findInGroup(document, paper, kind, QStringLiteral("Grid"));
    typDocCompo* quantity = findInGroup(document, paper, kind, headerCell(2));
    typDocCompo* third = findInGroup(document, paper, kind, headerCell(3));
    typDocCompo* fourth = findInGroup(document, paper, kind, headerCell(4));
    if (!grid || !quantity || !third || !fourth || findInGroup(document, paper, kind, headerCell(5)))
        return;
    const Extended shift = quantity->Width;
    grid->ColNum = 6;
    // Right column first, so every copy reads its source before that is overwritten.
    auto fifth = std::make_unique<typDocCompo>(*fourth);
    fifth->Name = headerCell(5);
    fifth->Left = fourth->Left + shift;
    *fourth = *third;
    fourth->Name = headerCell(4);
    fourth->Left = third->Left + shift;
    *third = *quantity;
    third->Name = headerCell(3);
    third->Left = quantity->Left + shift;
    third->FigureLine = false;
    third->Caption = GridColDefs[3].Header;
    document.Compos.Add(fifth.release());
}

} // namespace

typFontInfo ReadFontInfo(const TMemIniFile& ini, const UnicodeString& section, const UnicodeString& key)
{
    typFontInfo font;
    const UnicodeString value = Trim(ini.ReadString(section, key, UnicodeString()));
    if (value.isEmpty())
        return font;
    const std::vector<UnicodeString> fields = SplitCsvLine(value);
    const std::size_t n = fields.size();
    if (n > 0)
        font.Name = DecodeDocText(fields[0]);
    if (n > 1)
        font.Size = fontNumber(fields[1]);
    if (n > 2)
        font.Color = fontNumber(fields[2]);
    if (n > 3)
        font.Bold = fontNumber(fields[3]) > 0;
    if (n > 4)
        font.Italic = fontNumber(fields[4]) > 0;
    if (n > 5)
        font.Underline = fontNumber(fields[5]) > 0;
    return font;
}

void WriteFontInfo(TMemIniFile& ini, const UnicodeString& section, const UnicodeString& key, const typFontInfo& font)
{
    UnicodeString face = EncodeDocText(font.Name);
    if (face.contains(u',') || face.contains(u'"'))
        face = QuoteCsvField(face);
    ini.WriteString(section, key,
                    face + SPrintf(",%d,%d,%d,%d,%d", font.Size, font.Color, font.Bold ? 1 : 0,
                                   font.Italic ? 1 : 0, font.Underline ? 1 : 0));
}

void ReadDocLayout(const TMemIniFile& ini, typDocLayout& layout)
{
    layout.PaperIndex = FindPaperDef(ini.ReadString(kSetting, QStringLiteral("PAPER_SIZE"), QStringLiteral("A4P")))->Index;
    layout.KindIndex = FindKindDef(ini.ReadString(kSetting, QStringLiteral("DOCKIND"), QStringLiteral("BILL")))->Index;
    layout.ZoomIndex = FindZoomDef(ini.ReadString(kSetting, QStringLiteral("ZOOM"), QStringLiteral("Z60")))->Index;
    layout.Version = ini.ReadInteger(kSetting, QStringLiteral("VERSION"), 0);

    // Two sections can give records that would be saved under one section (an unknown paper or
    // kind code reads as the first one; names may differ in ASCII case only). The first is kept,
    // as the ini rules keep the first of equal names: both kept, saving would merge them and
    // opening again would give one record with values of both.
    QSet<UnicodeString> taken;
    TStringList sections;
    ini.ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i) {
        std::unique_ptr<typDocCompo> compo = readCompo(ini, sections[i]);
        if (!compo)
            continue;
        const UnicodeString saved = LowerCase(sectionOf(*compo));
        if (!saved.isEmpty()) {
            if (taken.contains(saved))
                continue;
            taken.insert(saved);
        }
        layout.Compos.Add(compo.release());
    }
}

void WriteDocSettings(TMemIniFile& ini, const typDocument& document)
{
    ini.WriteString(kSetting, QStringLiteral("PAPER_SIZE"),
                    rowOr(PaperDefs, PaperDefCount, document.PaperIndex, PaperIndexA4P).Code);
    ini.WriteString(kSetting, QStringLiteral("ZOOM"), rowOr(ZoomDefs, ZoomDefCount, document.ZoomIndex, ZoomIndex60).Code);
    ini.WriteString(kSetting, QStringLiteral("DOCKIND"), rowOr(KindDefs, KindDefCount, document.KindIndex, kindBill).Code);
    ini.WriteInteger(kSetting, QStringLiteral("VERSION"), CurrentDocVersion);
}

void WriteDocCompos(TMemIniFile& ini, const typDocument& document)
{
    for (const typDocCompo* compo : document.Compos) {
        if (compo)
            writeCompo(ini, *compo);
    }
}

void UpgradeDocLayout(typDocument& document)
{
    if (document.Version >= CurrentDocVersion)
        return;
    // Every paper and kind that has records, in the order they first appear.
    std::vector<std::pair<std::int32_t, std::int32_t>> groups;
    for (const typDocCompo* compo : document.Compos) {
        if (!compo)
            continue;
        const std::pair<std::int32_t, std::int32_t> group{compo->PaperIndex, compo->KindIndex};
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    }
    if (document.Version < 1) {
        document.Version = 1;
        for (const auto& [paper, kind] : groups)
            insertUnitColumn(document, paper, kind);
    }
    document.Version = CurrentDocVersion;
    for (const auto& [paper, kind] : groups) {
        for (int column = 0; column < GridColDefCount; ++column) {
            if (typDocCompo* cell = findInGroup(document, paper, kind, headerCell(column)))
                cell->Alignment = GridColDefs[column].Alignment;
        }
    }
}
