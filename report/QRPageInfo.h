// Page links: page by page, where each linked control was printed (name, class, record,
// rectangle, text), so that a preview can tell what lies under the mouse.
#pragma once

#include "platform/rtl/System.h"

#include <memory>
#include <vector>

// One printed item.
class TPageItemRec : public TObject {
public:
    UnicodeString controlname;
    UnicodeString controlclass;
    int recordnumber = 0;
    double left = 0, top = 0, width = 0, height = 0;
    UnicodeString textcontent;
};

// The items of one page.
class TQRLinkPage : public TObject {
public:
    // The n-th item (0-based), or nullptr past the end.
    TPageItemRec* getItemRec(int n) const;
    // Appends an item; the page owns it.
    void addItemRec(TPageItemRec* Item);
    int ItemCount() const { return int(linkitems.size()); }
    // The first item of the control and record, or nullptr.
    TPageItemRec* FindItemByControlandRecord(const UnicodeString& Name, int RecNum) const;
    // The first item (in insertion order) strictly containing the point, or nullptr.
    TPageItemRec* HitTest(int X, int Y) const;
    int pagenumber = 0;

private:
    std::vector<std::unique_ptr<TPageItemRec>> linkitems;
};

// The pages of a run's links: entry 0 is the page current before page 1, page n is at n.
class TQRPageInfoList : public TObject {
public:
    ~TQRPageInfoList() override;
    // Frees every page and empties the list.
    void Initialise();
    // Page n (0-based) or nullptr at or beyond the end; a negative n raises EListError.
    TQRLinkPage* getPageRec(int n) const;
    // Appends a page; the list owns it.
    void addPageRec(TQRLinkPage* Page);
    int PageCount() const { return int(pilist.size()); }
    // True when the list holds the page.
    bool Contains(const TQRLinkPage* Page) const;

private:
    std::vector<TQRLinkPage*> pilist;
};
