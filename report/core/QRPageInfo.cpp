/*
 * Keeps the items a run printed, page by page, and finds them again by position or by control name
 * and record. Searches go through a page's items in the order they were added and return the first
 * match. Pointers handed out are borrowed: they end with their page, which the list deletes in
 * Initialise and in its destructor.
 */
#include "report/core/QRPageInfo.h"

#include "platform/rtl/SysUtils.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

UnicodeString PageItemClassName(const TObject& control)
{
    const char* mangled = typeid(control).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free. If it fails, the raw type
    // name is returned instead.
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

TPageItemRec* TQRLinkPage::getItemRec(int n) const
{
    return n >= 0 && n < ItemCount() ? linkitems[size_t(n)].get() : nullptr;
}

void TQRLinkPage::addItemRec(TPageItemRec* Item)
{
    // Ownership passes here, so the same pointer must not be added twice or deleted by the caller.
    linkitems.emplace_back(Item);
}

TPageItemRec* TQRLinkPage::FindItemByControlandRecord(const UnicodeString& Name, int RecNum) const
{
    for (const auto& item : linkitems) {
        if (item->controlname == Name && item->recordnumber == RecNum)
            return item.get();
    }
    return nullptr;
}

TPageItemRec* TQRLinkPage::HitTest(int X, int Y) const
{
    for (const auto& item : linkitems) {
        // The edges do not count: an item at left 10 with width 20 is hit for X from 11 to 29.
        if (item->left < X && X < item->left + item->width && item->top < Y && Y < item->top + item->height)
            return item.get();
    }
    return nullptr;
}

TQRPageInfoList::~TQRPageInfoList()
{
    Initialise();
}

void TQRPageInfoList::Initialise()
{
    for (TQRLinkPage* page : pilist)
        delete page;
    pilist.clear();
}

TQRLinkPage* TQRPageInfoList::getPageRec(int n) const
{
    if (n < 0)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(n));
    return n < PageCount() ? pilist[size_t(n)] : nullptr;
}

void TQRPageInfoList::addPageRec(TQRLinkPage* Page)
{
    pilist.push_back(Page);
}

bool TQRPageInfoList::Contains(const TQRLinkPage* Page) const
{
    return std::find(pilist.begin(), pilist.end(), Page) != pilist.end();
}
