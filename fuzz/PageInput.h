// What the page-building fuzz targets share: a document of arbitrary page-object records read
// from the input, over the records the paper's templates give the objects the input leaves out.
//
// Input: byte 0 the paper, byte 1 the zoom step, byte 2 the kind; then records of 24 bytes each:
// name selector, type, flags, order number, four 32-bit floats (left, top, width, height), two
// 16-bit counts (rows, columns). Name selectors below the catalogue's size name its objects, the
// next hundred the grid's column records, the rest other names.
//
// The template records are made once per paper and kind (making them costs several page
// builds) and copied into each input's document, as a saved document holds them (made at
// 100 %, as a file opened at another zoom has them).
#pragma once

#include "app/MainForm.h"
#include "model/Catalogue.h"
#include "model/Globals.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace pageinput {

inline float floatAt(const uint8_t* p)
{
    float value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

inline int countAt(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

inline UnicodeString nameOf(uint8_t selector)
{
    if (selector < CompoDefCount)
        return CompoDefs[selector].Name;
    if (selector < CompoDefCount + 100)
        return QStringLiteral("D_00_%1").arg(selector - CompoDefCount, 2, 10, QChar('0'));
    if (selector < 200)
        return QStringLiteral("D_%1_%2").arg(selector % 3, 2, 10, QChar('0')).arg(selector % 9, 2, 10, QChar('0'));
    return QStringLiteral("X%1").arg(selector);
}

using Records = std::vector<std::unique_ptr<typDocCompo>>;

// The records the templates give a page of this paper and kind, made by `form` the first time.
inline const Records& templateRecords(TMainForm* form, int paper, int kind)
{
    static std::map<std::pair<int, int>, Records> made;
    auto found = made.find({paper, kind});
    if (found != made.end())
        return found->second;
    Document.ClearCompos();
    Document.ResetAllData();
    Document.PaperIndex = paper;
    Document.ZoomIndex = ZoomIndex100;
    Document.KindIndex = kind;
    form->RebuildPage();
    Records& records = made[{paper, kind}];
    for (const typDocCompo* compo : Document.Compos)
        records.push_back(std::make_unique<typDocCompo>(*compo));
    return records;
}

// Makes `Document` the input's document; false for an input too short to name a page.
inline bool readDocument(TMainForm* form, const uint8_t* data, size_t size)
{
    if (size < 3)
        return false;
    const Records& defaults = templateRecords(form, data[0] % 14, data[2] % 3);
    Document.ClearCompos();
    Document.ResetAllData();
    Document.PaperIndex = data[0] % 14;
    Document.ZoomIndex = data[1] % 12;
    Document.KindIndex = data[2] % 3;
    std::set<UnicodeString> given;
    for (size_t at = 3; at + 24 <= size && at < 3 + 24 * 128; at += 24) {
        const uint8_t* r = data + at;
        auto* compo = new typDocCompo;
        compo->PaperIndex = Document.PaperIndex;
        compo->KindIndex = Document.KindIndex;
        compo->Name = nameOf(r[0]);
        compo->ObjectType = r[1] % 11;
        compo->Visible = r[2] & 1;
        compo->Print = !(r[2] & 8);
        compo->Border = r[2] & 2;
        compo->FigureLine = r[2] & 4;
        compo->Alignment = r[2] >> 4;
        compo->ZOrder = int8_t(r[3]);
        compo->Left = floatAt(r + 4);
        compo->Top = floatAt(r + 8);
        compo->Width = floatAt(r + 12);
        compo->Height = floatAt(r + 16);
        compo->RowNum = countAt(r + 20) * 997;
        compo->ColNum = countAt(r + 22);
        compo->Figures = countAt(r + 22);
        // Wraps in unsigned arithmetic: the product of the widest counts would overflow an int.
        compo->Font.Size = int32_t(uint32_t(countAt(r + 20)) * 65537u);
        Document.Compos.Add(compo);
        given.insert(compo->Name);
    }
    for (const auto& compo : defaults)
        if (!given.count(compo->Name))
            Document.Compos.Add(new typDocCompo(*compo));
    return true;
}

} // namespace pageinput
