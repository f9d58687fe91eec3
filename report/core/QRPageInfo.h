// Page links: page by page, where each linked control was printed (name, class, record,
// rectangle, text), so that a preview can tell what lies under the mouse.
#pragma once

#include "platform/rtl/System.h"

#include <memory>
#include <vector>

// One printed item.
class TPageItemRec : public TObject {
public:
    // The control's Name and class name.
    UnicodeString controlname;
    UnicodeString controlclass;
    // The record being printed, as the control takes it.
    int recordnumber = 0;
    // The rectangle on the page, in the units its writer uses.
    double left = 0, top = 0, width = 0, height = 0;
    // The printed text; empty for pictures.
    UnicodeString textcontent;
};

// The items of one page.
class TQRLinkPage : public TObject {
public:
    // The n-th item (0-based), or nullptr past the end.
    TPageItemRec* getItemRec(int n) const;
    // Appends an item; the page owns it.
    void addItemRec(TPageItemRec* Item);
    // The number of items.
    int ItemCount() const { return int(linkitems.size()); }
    // The first item of the control and record, or nullptr.
    TPageItemRec* FindItemByControlandRecord(const UnicodeString& Name, int RecNum) const;
    // The first item (in insertion order) strictly containing the point, or nullptr.
    TPageItemRec* HitTest(int X, int Y) const;
    // Not set by the engine.
    int pagenumber = 0;

private:
    std::vector<std::unique_ptr<TPageItemRec>> linkitems;
};

// The class name an item records for the control printed: its own class, so a descendant of a
// linked control is told apart ("TQRWebImage").
UnicodeString PageItemClassName(const TObject& control);

// The pages of a run's links: entry 0 is the page current before page 1, page n is at n.
class TQRPageInfoList : public TObject {
public:
    TQRPageInfoList() = default;
    // Frees every page.
    ~TQRPageInfoList() override;
    TQRPageInfoList(const TQRPageInfoList&) = delete;
    TQRPageInfoList& operator=(const TQRPageInfoList&) = delete;
    // Frees every page and empties the list.
    void Initialise();
    // Page n (0-based) or nullptr at or beyond the end; a negative n raises EListError.
    TQRLinkPage* getPageRec(int n) const;
    // Appends a page; the list owns it.
    void addPageRec(TQRLinkPage* Page);
    // The number of entries.
    int PageCount() const { return int(pilist.size()); }
    // True when the list holds the page.
    bool Contains(const TQRLinkPage* Page) const;

private:
    std::vector<TQRLinkPage*> pilist;
};
