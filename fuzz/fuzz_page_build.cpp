// Builds the page from documents of arbitrary page-object records: any names, types, boxes
// (NaN, infinities, huge or negative), grid counts and font sizes. Building, storing the screen
// and storing the grid's box must end without a crash, read nothing out of range and keep every
// control within the page's pixel limit.
//
// Input: byte 0 the paper, byte 1 the zoom step, byte 2 the kind; then records of 24 bytes each:
// name selector, type, flags, order number, four 32-bit floats (left, top, width, height), two
// 16-bit counts (rows, columns). Name selectors below the catalogue's size name its objects, the
// next hundred the grid's column records, the rest other names.
//
// Objects the input leaves out keep the records the paper's templates give them, as a saved
// document holds them (made at 100 %, as a file opened at another zoom has them): those are made
// once per paper and kind, since making them from the templates costs several page builds, and
// copied into each input's document.
#include "app/MainForm.h"
#include "app/PagePixels.h"
#include "app/PaperTemplateForms.h"
#include "controls/PaintPanel.h"
#include "controls/XnsGrid.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "platform/graphics/FontSetup.h"
#include "report/core/QREngine.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

TMainForm* form = nullptr;

float floatAt(const uint8_t* p)
{
    float value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

int countAt(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

UnicodeString nameOf(uint8_t selector)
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

// The records the templates give a page of this paper and kind, made the first time.
const Records& templateRecords(int paper, int kind)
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    static QApplication app(*argc, *argv);
    QRStartEngine();
    form = new TMainForm(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const Records& defaults = templateRecords(data[0] % 14, data[2] % 3);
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
    form->RebuildPage();
    form->StoreScreenToDocument();
    form->StoreControlToCompo(form->Grid);
    for (int i = 0; i < form->MainPanel->ControlCount(); ++i) {
        TControl* control = form->MainPanel->Controls(i);
        if (std::abs(control->Left()) > PagePixelLimit || std::abs(control->Top()) > PagePixelLimit || control->Width() < 0 ||
            control->Height() < 0)
            std::abort();
    }
    // The input's records and data go with it: what a run leaves allocated makes the fuzzer run
    // it a second time to look for a leak.
    Document.ClearCompos();
    Document.ResetAllData();
    return 0;
}
