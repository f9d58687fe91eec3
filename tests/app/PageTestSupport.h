// A main window over a fresh document, for the page building and exchange tests.
#pragma once

#include "app/MainForm.h"

#include "model/Globals.h"
#include "tests/common/RegistryTestSupport.h"

#include <memory>

namespace pagetest {

// The main window offscreen, on an empty document of the given paper, zoom step and kind.
struct PageFixture {
    testsupport::ScopedRegistryFile registry;
    std::unique_ptr<TMainForm> form;

    explicit PageFixture(int paper = 2, int zoomIndex = 1, int kind = 0)
    {
        ResetDocument(paper, zoomIndex, kind);
        form = std::make_unique<TMainForm>(nullptr);
    }
    ~PageFixture()
    {
        form.reset();
        ResetDocument(2, 1, 0);
    }
    static void ResetDocument(int paper, int zoomIndex, int kind)
    {
        Document.ClearCompos();
        Document.ResetAllData();
        Document.PaperIndex = paper;
        Document.ZoomIndex = zoomIndex;
        Document.KindIndex = kind;
    }
    // The record of the current paper and kind by name.
    static typDocCompo* Record(const char* name);
    // The page control by name, as the given class.
    template <class C>
    C* Control(const char* name) const
    {
        return dynamic_cast<C*>(form->FindPageControl(QString::fromUtf8(name)));
    }
};

inline typDocCompo* PageFixture::Record(const char* name)
{
    for (typDocCompo* compo : Document.Compos)
        if (compo->PaperIndex == Document.PaperIndex && compo->KindIndex == Document.KindIndex && compo->Name == QString::fromUtf8(name))
            return compo;
    return nullptr;
}

// A record of the current paper and kind appended to the document.
inline typDocCompo* AddRecord(const char* name, int type, double left, double top, double width, double height)
{
    auto* compo = new typDocCompo;
    compo->PaperIndex = Document.PaperIndex;
    compo->KindIndex = Document.KindIndex;
    compo->Name = QString::fromUtf8(name);
    compo->ObjectType = type;
    compo->Visible = true;
    compo->Print = true;
    compo->Left = left;
    compo->Top = top;
    compo->Width = width;
    compo->Height = height;
    Document.Compos.Add(compo);
    return compo;
}

} // namespace pagetest
