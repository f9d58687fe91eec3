// The scripts that rearrange a web form in the browser: menus with sub-menus, tab strips of web
// buttons, splitters that collapse or are dragged, and the cross-tab over a fetched report.
#include "report/export/html/QRHTMLDocumentFilter.h"

#include "report/export/html/QRHTMLFilterEscape.h"

#include "report/controls/QRWebFrames.h"
#include "report/controls/QRWebScriptControls.h"
#include "report/core/QRBands.h"

#include "platform/gui/Dialogs.h"

namespace {

UnicodeString js(const UnicodeString& text)
{
    return JsString(text);
}

// Plain digits without group separators, so the result is valid both in script and in CSS.
UnicodeString num(int v)
{
    return QString::number(v);
}

// The name goes in as an escaped string here, but the writers below also paste control names bare
// into function and variable names, so a name must be a valid script identifier as well.
UnicodeString elem(const UnicodeString& name)
{
    return QStringLiteral("document.getElementById(") + js(name) + QStringLiteral(")");
}

QStringList splitList(const UnicodeString& text)
{
    return SplitWebNames(text);
}

} // namespace

// Writes one menu's state variables and its Click, MouseEnter, MouseLeave, Close and CloseParent
// functions, all prefixed with the menu's name. Menus reach each other only through these prefixed
// names: a sub-menu closes its siblings, Close runs down into open sub-menus, and CloseParent
// climbs to the top. The calls happen on events, so the order in which menus are written does not
// matter. Control must be a TQRWebMenu, since the cast is unchecked.
void TQRGHTMLDocumentFilter::writeMenuScript(TControl* Control, const TQRCustomBand* Band)
{
    // The option lists were built by the run's Prepare.
    auto* m = static_cast<TQRWebMenu*>(Control);
    TStringList& s = *javalist;
    const UnicodeString n = m->Name();
    const bool sub = m->MenuMode == subMenu;
    const QStringList options = splitList(m->MenuOptions);
    const QStringList subs = splitList(m->SubMenus);
    QStringList siblings;
    // Only a sub-menu has siblings: the sub-menus its parent lists. If the parent is not found the
    // list stays empty and no sibling is closed.
    if (sub)
        if (auto* parent = dynamic_cast<TQRWebMenu*>(FindReportControlByName(Band, m->ParentMenu(), QStringLiteral("TQRWebMenu"))))
            siblings = splitList(parent->SubMenus);
    const int bpw = m->Border.BorderPixelWidth;
    s.Add(QStringLiteral("var ") + n + QStringLiteral("Closed = true;"));
    s.Add(QStringLiteral("var ") + n + QStringLiteral("Expanded = 0;"));
    s.Add(QStringLiteral("var ") + n + QStringLiteral("Subs = [];"));
    s.Add(QStringLiteral("var ") + n + QStringLiteral("Submnus = [];"));
    // Click is a toggle: an open menu closes and returns. The function body stays open over the
    // following Add calls until the line that sets Closed to false.
    s.Add(QStringLiteral("function ") + n + QStringLiteral("Click(){ if(!") + n + QStringLiteral("Closed){ ") + n +
          QStringLiteral("Close(); return; } var me=") + elem(n) + QStringLiteral("; if(!me) return;"));
    // "ch" is the top of the next option. A sub-menu starts level with its own element, a main
    // menu one pixel below it.
    s.Add(QStringLiteral("  var mt=me.offsetTop, mh=me.offsetHeight, ml=me.offsetLeft, mw=me.offsetWidth; var ch=") +
          (sub ? QStringLiteral("mt") : QStringLiteral("mt+mh+1")) + QStringLiteral("; ") + n + QStringLiteral("Subs=[]; ") + n +
          QStringLiteral("Submnus=[];"));
    // The sibling list holds this menu too, so its own name is skipped.
    for (const QString& sib : siblings)
        if (sib != n)
            s.Add(QStringLiteral("  ") + sib + QStringLiteral("Close();"));
    // Options are stacked by adding each one's height and the border width. With a menu at top 10,
    // height 20 and a border of 1, the first option of a main menu goes to 31, and if it is 18
    // high the next goes to 50. A sub-menu's options stand to the right of its element instead of
    // under its left edge. An option without an element is skipped and takes no room.
    for (const QString& o : options) {
        s.Add(QStringLiteral("  var o=") + elem(o) + QStringLiteral("; if(o){ o.style.top=ch+\"px\"; ch=ch+o.offsetHeight+") + num(bpw) +
              QStringLiteral("; o.style.left=(") + (sub ? QStringLiteral("ml+mw+") + num(bpw) : QStringLiteral("ml")) +
              QStringLiteral(")+\"px\"; o.style.visibility=\"visible\"; ") + n + QStringLiteral("Subs.push(") +
              (sub ? js(o) : QStringLiteral("o")) + QStringLiteral(");") +
              (subs.contains(o) ? QStringLiteral(" ") + n + QStringLiteral("Submnus.push(") + js(o) + QStringLiteral(");") : QString()) +
              QStringLiteral(" }"));
    }
    s.Add(QStringLiteral("  ") + n + QStringLiteral("Closed = false; }"));
    // The normal and the flash colour are kept in script variables that the two mouse functions
    // below read, so they must be defined before the first mouse event.
    s.Add(QStringLiteral("var ") + n + QStringLiteral("BC=") + js(Qrwebscript::ColTrans(m->Color())) + QStringLiteral(";"));
    s.Add(QStringLiteral("var ") + n + QStringLiteral("FC=") + js(Qrwebscript::ColTrans(m->FlashColor)) + QStringLiteral(";"));
    const UnicodeString label = m->WebStatusLabel().trimmed();
    s.Add(QStringLiteral("function ") + n + QStringLiteral("MouseEnter(){ var me=") + elem(n) + QStringLiteral("; if(me) me.style.backgroundColor=") + n +
          QStringLiteral("FC;") +
          (label.isEmpty() ? QString() : QStringLiteral(" setStatus(") + js(label) + QStringLiteral(",") + js(m->WebStatusMessage) + QStringLiteral(");")) +
          (m->Hint().isEmpty() ? QString() : QStringLiteral(" showHint(") + js(n) + QStringLiteral(",") + js(m->Hint()) + QStringLiteral(");")) +
          QStringLiteral(" }"));
    // Undoes what MouseEnter did. The status text is replaced by a single blank, and hideHint is
    // written only if there is a hint, matching the showHint call above.
    s.Add(QStringLiteral("function ") + n + QStringLiteral("MouseLeave(){ var me=") + elem(n) + QStringLiteral("; if(me) me.style.backgroundColor=") + n +
          QStringLiteral("BC;") + (label.isEmpty() ? QString() : QStringLiteral(" setStatus(") + js(label) + QStringLiteral(",\" \");")) +
          (m->Hint().isEmpty() ? QString() : QStringLiteral(" hideHint();")) + QStringLiteral(" }"));
    s.Add(QStringLiteral("function ") + n + QStringLiteral("Close(){"));
    // An option that is itself a sub-menu gets its Close called as well, so closing a menu also
    // closes whatever is open further down.
    for (const QString& o : options) {
        s.Add(QStringLiteral("  var o=") + elem(o) + QStringLiteral("; if(o) o.style.visibility=\"hidden\";") +
              (subs.contains(o) ? QStringLiteral(" ") + o + QStringLiteral("Close();") : QString()));
    }
    s.Add(QStringLiteral("  ") + n + QStringLiteral("Closed = true; }"));
    // Each sub-menu passes the call to its parent, and the main menu at the top runs Close, which
    // then works its way down through the whole tree.
    s.Add(QStringLiteral("function ") + n + QStringLiteral("CloseParent(){ ") +
          (sub ? m->ParentMenu() + QStringLiteral("CloseParent();") : n + QStringLiteral("Close();")) + QStringLiteral(" }"));
}

// Writes a ResetTabs function that gives every tab its unselected look, and a TClick function per
// tab that calls it and then marks its own tab. The tabs' MouseEnter, MouseLeave and, without
// pictures, BC names are only referred to here, so they have to be defined elsewhere on the page.
void TQRGHTMLDocumentFilter::writeTabsScript(TControl* Control, const TQRCustomBand* Band)
{
    auto* t = static_cast<TQRWebTabs*>(Control);
    const QStringList tabs = splitList(t->TabButtons());
    if (tabs.isEmpty())
        return;
    TStringList& s = *javalist;
    const UnicodeString n = t->Name();
    // Image mode: every tab is found and has both pictures.
    bool images = FindReportControlByName(Band, tabs[0]) != nullptr;
    QStringList up, over;
    for (const QString& b : tabs) {
        // A name that is not a web button adds nothing to either list, which leaves the lists
        // shorter than tabs.
        auto* button = dynamic_cast<TQRWebButton*>(FindReportControlByName(Band, b));
        if (!button)
            continue;
        if (button->URLUpImage.trimmed().isEmpty() || button->URLOverImage.trimmed().isEmpty())
            images = false;
        up << button->URLUpImage.trimmed();
        over << button->URLOverImage.trimmed();
    }
    // Equal sizes prove that no tab was skipped, so up[i] and over[i] belong to tabs[i]. Without
    // this check one missing button would shift the pictures and let the loops below index past
    // the end.
    images = images && up.size() == tabs.size();
    // Already a quoted script literal, so it is pasted below without another js call.
    const UnicodeString fontColour = js(Qrwebscript::ColTrans(t->Font()->Color()));
    // This variable, like DoNil below, is written again for each tab strip on the page. Script
    // allows both declarations to be repeated.
    s.Add(QStringLiteral("var tb;"));
    s.Add(QStringLiteral("function ") + n + QStringLiteral("ResetTabs(){"));
    for (int i = 0; i < tabs.size(); ++i) {
        const UnicodeString b = tabs[i];
        // The hover handlers are put back along with the look, because TClick switches them off on
        // the selected tab.
        s.Add(QStringLiteral("  tb=") + elem(b) + QStringLiteral("; if(tb){ tb.onmouseenter=") + b + QStringLiteral("MouseEnter; tb.onmouseleave=") + b +
              QStringLiteral("MouseLeave;"));
        if (images)
            s.Add(QStringLiteral("       tb.style.background=") + js(QStringLiteral("url( ") + HtmlUrl(up[i]) + QStringLiteral(")")) +
                  QStringLiteral(";tb.style.color=") + fontColour + QStringLiteral(";}"));
        else
            s.Add(QStringLiteral("       tb.style.backgroundColor=") + b + QStringLiteral("BC; tb.style.color=") + fontColour + QStringLiteral(";}"));
    }
    s.Add(QStringLiteral("}"));
    s.Add(QStringLiteral("function DoNil(){};"));
    for (int i = 0; i < tabs.size(); ++i) {
        const UnicodeString b = tabs[i];
        // Assigned without a null test, unlike the lookups inside the functions, so the element
        // has to exist when this statement runs.
        FDropDownsToLoad->Add(elem(b) + QStringLiteral(".onclick=") + b + QStringLiteral("TClick;"));
        // ResetTabs must come first, as it would otherwise wipe the new tab's selected look.
        // "typeof" lets a tab without a Click function of its own pass, where a plain call would
        // stop the script.
        s.Add(QStringLiteral("function ") + b + QStringLiteral("TClick(){ ") + n + QStringLiteral("ResetTabs(); if(typeof ") + b +
              QStringLiteral("Click==\"function\") ") + b + QStringLiteral("Click(); var me=") + elem(b) + QStringLiteral("; if(!me) return;"));
        if (images)
            s.Add(QStringLiteral("  me.style.background=") + js(QStringLiteral("url( ") + HtmlUrl(over[i]) + QStringLiteral(")")) + QStringLiteral(";"));
        else
            s.Add(QStringLiteral("  me.style.backgroundColor=") + js(t->SelectedColor()) + QStringLiteral(";"));
        // DoNil replaces both hover handlers, so moving the mouse over the selected tab does not
        // change its colours.
        s.Add(QStringLiteral("  me.style.color=") + js(t->SelectedFontColor()) + QStringLiteral("; me.onmouseenter=DoNil; me.onmouseleave=DoNil; }"));
    }
    // An index outside the list, such as -1, leaves all tabs unselected. The call is added after
    // the onclick assignments of the tabs.
    if (t->InitialTab >= 0 && t->InitialTab < tabs.size())
        FDropDownsToLoad->Add(QStringLiteral("   ") + tabs[t->InitialTab] + QStringLiteral("TClick();"));
}

// Finds how far a splitter may be dragged and which neighbours are resized with it. Only report
// frames and other splitters on the same band count, and only if they lie strictly within the
// splitter's length and 1 to 14 pixels from one of its long sides. A control that touches or
// overlaps the bar is not a neighbour. "before" takes those above or to the left, "after" those
// below or to the right.
TQRGHTMLDocumentFilter::TDragLimits TQRGHTMLDocumentFilter::DragLimits(const TControl* Splitter, const TQRCustomBand* Band)
{
    const auto* sp = static_cast<const TQRWebSplitter*>(Splitter);
    const bool vertical = sp->Direction == UpDown;
    TDragLimits l;
    l.max = Band ? (vertical ? Band->Height() - Band->Top() : Band->Width() - Band->Left()) : 0;
    // The splitter's left, top, right and bottom edges. The neighbour's edges below follow the
    // same pattern, with c in place of s.
    const int sl = sp->Left(), st = sp->Top(), sr = sl + sp->Width(), sb = st + sp->Height();
    for (int i = 0; Band && i < Band->ControlCount(); ++i) {
        TControl* c = Band->Controls(i);
        const UnicodeString cls = WebControlClassName(c);
        const bool frame = cls == QStringLiteral("TQRReportFrame");
        if (c == Splitter || (!frame && cls != QStringLiteral("TQRWebSplitter")))
            continue;
        const int cl = c->Left(), ct = c->Top(), cr = cl + c->Width(), cb = ct + c->Height();
        if (vertical) {
            if (!(sl < cl && cr < sr))
                continue;
            // A frame brings its own minimum. A neighbouring splitter has none, so a fixed 20
            // pixels is used, or 15 across.
            const int m = frame ? static_cast<TQRReportFrame*>(c)->MinimumHeight : 20;
            // The neighbour above may shrink to its minimum and no further. With the bar at top
            // 200 and a frame from 50 to 195, the gap is 5, and a minimum height of 40 gives a
            // lower limit of 90. With several neighbours the largest value wins.
            if (st - cb >= 1 && st - cb <= 14) {
                l.min = std::max(l.min, ct + m);
                l.before << c->Name();
            } else if (ct - sb >= 1 && ct - sb <= 14) {
                // The neighbour's bottom edge stays put while it shrinks, so the limit is counted
                // back from there: bottom 400 and minimum 40 give 360. The smallest value wins.
                l.max = std::min(l.max, cb - m);
                l.after << c->Name();
            }
        } else {
            if (!(st < ct && cb < sb))
                continue;
            const int m = frame ? static_cast<TQRReportFrame*>(c)->MinimumWidth : 15;
            if (cl - sr >= 1 && cl - sr <= 14) {
                l.max = std::min(l.max, cr - m);
                l.after << c->Name();
            } else if (sl - cr >= 1 && sl - cr <= 14) {
                l.min = std::max(l.min, cl + m);
                l.before << c->Name();
            }
        }
    }
    // The splitter's own settings can only narrow the range found from the neighbours. A
    // PositionMax of 0 or less sets no limit.
    l.min = std::max(l.min, sp->PositionMin);
    if (sp->PositionMax > 0 && sp->PositionMax < l.max)
        l.max = sp->PositionMax;
    // Comes last so that it holds against everything before: a lower limit of 90 still becomes
    // 100.
    l.min = std::max(l.min, 100);
    return l;
}

// Writes the hover functions of every splitter except a marker, and then one of three behaviours:
// collapse upwards, collapse to the left, or drag. The two collapsing branches return early, so
// everything after them is for dragging. Collapsing works on elements that are direct children of
// the body and whose class is exactly "qrcontrol"; anything nested deeper is not touched by
// itself.
void TQRGHTMLDocumentFilter::writeSplitterScript(TControl* Control, const TQRCustomBand* Band)
{
    auto* sp = static_cast<TQRWebSplitter*>(Control);
    if (sp->ActionMode == marker)
        return;
    TStringList& s = *javalist;
    const UnicodeString n = sp->Name();
    const UnicodeString me = elem(n);
    const UnicodeString label = sp->WebStatusLabel().trimmed();
    // The function is opened in this entry and closed in the next, so nothing may be added to
    // javalist between the two.
    s.Add(QStringLiteral("function ") + n + QStringLiteral("MouseEnter(){") +
          (label.isEmpty() ? QString() : QStringLiteral("     setStatus(") + js(label) + QStringLiteral(",") + js(sp->WebStatusMessage) + QStringLiteral(");")));
    s.Add(QStringLiteral("  ") + me + QStringLiteral(".style.backgroundColor=") + js(Qrwebscript::ColTrans(sp->FlashColor)) + QStringLiteral("; }"));
    s.Add(QStringLiteral("function ") + n + QStringLiteral("MouseLeave(){") +
          (label.isEmpty() ? QString() : QStringLiteral(" setStatus(") + js(label) + QStringLiteral(",\" \");")));
    s.Add(QStringLiteral("  ") + me + QStringLiteral(".style.backgroundColor=") + js(Qrwebscript::ColTrans(sp->Brush()->Color())) + QStringLiteral("; }"));
    const bool vertical = sp->Direction == UpDown;
    // Comes with its own brackets because it is pasted straight after "if". It relies on each
    // element naming its control class in data-cont.
    const UnicodeString isFrame = QStringLiteral("(e.getAttribute(\"data-cont\")==\"TQRReportFrame\")");
    if (sp->ActionMode != drag && vertical) {
        // Empty means collapsing to the top of the page: btop and bheight then stay 0 in the
        // generated function.
        const UnicodeString top = sp->ActionMode == toSplitter && !sp->TopSplitterName().trimmed().isEmpty() ? sp->TopSplitterName() : QString();
        // Hidden and Moved record what one click changed, so that Reset undoes just that. Heights
        // runs parallel to Moved, one entry for each moved element.
        s.Add(QStringLiteral("var ") + n + QStringLiteral("Up=0, ") + n + QStringLiteral("_otop=0, ") + n + QStringLiteral("Hidden=[], ") + n +
              QStringLiteral("Moved=[], ") + n + QStringLiteral("Heights=[];"));
        s.Add(QStringLiteral("function ") + n + QStringLiteral("Click(){ if(") + n + QStringLiteral("Up==1){ ") + n +
              QStringLiteral("Reset(); return; } var sp=") + me + QStringLiteral("; var splitTop=sp.offsetTop; var btop=0, bheight=0;"));
        if (!top.isEmpty())
            s.Add(QStringLiteral("  var b=") + elem(top) + QStringLiteral("; if(b){ btop=b.offsetTop; bheight=b.offsetHeight; }"));
        // The distance from the lower edge of the upper splitter to this one. It is measured
        // before the loop because the loop moves the splitter itself.
        s.Add(QStringLiteral("  ") + n + QStringLiteral("_otop=splitTop-btop-bheight; var all=document.body.children;"));
        s.Add(QStringLiteral("  for(var i=0;i<all.length;i++){ var e=all[i]; if(e.className!=\"qrcontrol\") continue; var ctop=e.offsetTop, cheight=e.offsetHeight;"));
        // Elements that were hidden before the click are not recorded, so Reset does not reveal
        // them.
        s.Add(QStringLiteral("    if(btop+bheight<ctop&&ctop<splitTop&&e.style.visibility!=\"hidden\"){ e.style.visibility=\"hidden\"; ") + n + QStringLiteral("Hidden.push(e); }"));
        // Everything from the splitter down moves up, leaving a gap of 2 pixels. With the splitter
        // at 300 and an upper one at 100 with height 10, an element at 320 goes to 132. A frame
        // grows by the same 188 pixels, so its lower edge stays in place.
        s.Add(QStringLiteral("    else if(ctop>=splitTop){ var nt=ctop-splitTop+btop+bheight+2; e.style.top=nt+\"px\"; ") + n + QStringLiteral("Moved.push(e); ") + n +
              QStringLiteral("Heights.push(cheight); if") + isFrame + QStringLiteral(" e.style.height=(cheight+ctop-nt)+\"px\"; } }"));
        s.Add(QStringLiteral("  ") + n + QStringLiteral("Up=1; setStatus(") + js(n) + QStringLiteral(",") + js(sp->TextClosed) + QStringLiteral("); }"));
        s.Add(QStringLiteral("function ") + n + QStringLiteral("Reset(){ ") + n + QStringLiteral("Up=0; setStatus(") + js(n) + QStringLiteral(",") + js(sp->Text) + QStringLiteral(");"));
        // The reverse of the move in Click: _otop is 190 in the example there, and 132 + 190 - 2
        // gives 320 again. Frame heights come from the saved list.
        s.Add(QStringLiteral("  for(var i=0;i<") + n + QStringLiteral("Moved.length;i++){ var e=") + n + QStringLiteral("Moved[i]; e.style.top=(e.offsetTop+") + n +
              QStringLiteral("_otop-2)+\"px\"; if") + isFrame + QStringLiteral(" e.style.height=") + n + QStringLiteral("Heights[i]+\"px\"; }"));
        // The lists are emptied after use, or the next Reset would move and show elements of an
        // earlier click again.
        s.Add(QStringLiteral("  for(var i=0;i<") + n + QStringLiteral("Hidden.length;i++) ") + n + QStringLiteral("Hidden[i].style.visibility=\"visible\"; ") + n +
              QStringLiteral("Hidden=[]; ") + n + QStringLiteral("Moved=[]; ") + n + QStringLiteral("Heights=[]; }"));
        return;
    }
    if (sp->ActionMode != drag) {
        s.Add(QStringLiteral("var ") + n + QStringLiteral("Closed=0, ") + n + QStringLiteral("_oleft=0, ") + n + QStringLiteral("Hidden=[], ") + n + QStringLiteral("Moved=[];"));
        // Closed plays the part that Up has in the upward branch. The splitter's edges are read
        // before the loop because the loop shifts the splitter too.
        s.Add(QStringLiteral("function ") + n + QStringLiteral("Click(){ if(") + n + QStringLiteral("Closed==1){ ") + n + QStringLiteral("Reset(); return; } var sp=") + me +
              QStringLiteral("; var splitleft=sp.offsetLeft, splittop=sp.offsetTop, splitbot=splittop+sp.offsetHeight; ") + n +
              QStringLiteral("_oleft=splitleft; var all=document.body.children;"));
        s.Add(QStringLiteral("  for(var i=0;i<all.length;i++){ var e=all[i]; if(e.className!=\"qrcontrol\") continue; var cleft=e.offsetLeft, cwidth=e.offsetWidth, ctop=e.offsetTop;"));
        // Only elements whose top lies within the splitter's height are hidden, so rows above or
        // below the bar keep their left-hand controls.
        s.Add(QStringLiteral("    if(cleft>=0&&cleft<splitleft&&ctop>=splittop&&ctop<=splitbot){ if(e.style.visibility!=\"hidden\"){ e.style.visibility=\"hidden\"; ") + n +
              QStringLiteral("Hidden.push(e); } }"));
        // Elements to the right move to the left edge of the page, keeping 2 pixels free. With the
        // splitter at 200, one at 210 with width 300 goes to 12, and widening it to 498 leaves its
        // right edge at 510.
        s.Add(QStringLiteral("    else if(cleft>=splitleft&&ctop>=splittop&&e.style.visibility!=\"hidden\"){ e.style.left=(cleft-splitleft+2)+\"px\"; "
                             "if(e!==sp&&e.getAttribute(\"data-cont\")!=\"TQRWebButton\") e.style.width=(cwidth+splitleft-2)+\"px\"; ") +
              n + QStringLiteral("Moved.push(e); } }"));
        s.Add(QStringLiteral("  ") + n + QStringLiteral("Closed=1; }"));
        s.Add(QStringLiteral("function ") + n + QStringLiteral("Reset(){ ") + n + QStringLiteral("Closed=0; var sp=") + me + QStringLiteral(";"));
        s.Add(QStringLiteral("  for(var i=0;i<") + n + QStringLiteral("Moved.length;i++){ var e=") + n + QStringLiteral("Moved[i]; e.style.left=(e.offsetLeft+") + n +
              QStringLiteral("_oleft-2)+\"px\"; if(e!==sp) e.style.width=(e.offsetWidth-") + n + QStringLiteral("_oleft+2)+\"px\"; }"));
        s.Add(QStringLiteral("  for(var i=0;i<") + n + QStringLiteral("Hidden.length;i++) ") + n + QStringLiteral("Hidden[i].style.visibility=\"visible\"; ") + n +
              QStringLiteral("Hidden=[]; ") + n + QStringLiteral("Moved=[]; }"));
        return;
    }
    // A dragged splitter is not clicked; its element still names a click function.
    s.Add(QStringLiteral("function ") + n + QStringLiteral("Click(){}"));
    // Dragging: limits from the frames beside the splitter on the band.
    const TDragLimits l = DragLimits(sp, Band);
    // The axis letter completes variable names such as "origx" and "x_pos", so one text serves
    // both directions.
    const UnicodeString pos = vertical ? QStringLiteral("y") : QStringLiteral("x");
    s.Add(QStringLiteral("var ") + n + QStringLiteral("selected=null, ") + n + QStringLiteral("x_pos=0, ") + n + QStringLiteral("y_pos=0, ") + n +
          QStringLiteral("x_elem=0, ") + n + QStringLiteral("y_elem=0, ") + n + QStringLiteral("orig") + pos + QStringLiteral("=0, ") + n +
          QStringLiteral("BC=\"\", ") + n + QStringLiteral("moff=0, ") + n + QStringLiteral("mdone=false;"));
    // Stores how far the pointer is from the element's corner, so the bar does not jump to the
    // pointer when the drag starts. The pointer position is the one docmousemove stored last, not
    // that of the mousedown event.
    s.Add(QStringLiteral("function ") + n + QStringLiteral("startDrag(elem){ ") + n + QStringLiteral("selected=elem; ") + n + QStringLiteral("x_elem=") + n +
          QStringLiteral("x_pos-elem.offsetLeft; ") + n + QStringLiteral("y_elem=") + n + QStringLiteral("y_pos-elem.offsetTop; ") + n + QStringLiteral("orig") + pos +
          QStringLiteral("=elem.offset") + (vertical ? QStringLiteral("Top") : QStringLiteral("Left")) + QStringLiteral("; }"));
    s.Add(QStringLiteral("function pauseEvent(e){ if(e.stopPropagation) e.stopPropagation(); if(e.preventDefault) e.preventDefault(); e.cancelBubble=true; e.returnValue=false; return false; }"));
    // The position is stored before the test for a selected splitter, because startDrag needs it
    // from moves made while nothing was being dragged.
    s.Add(QStringLiteral("function ") + n + QStringLiteral("docmousemove(e){ e=e||window.event; ") + n + QStringLiteral("x_pos=document.all?e.clientX:e.pageX; ") + n +
          QStringLiteral("y_pos=document.all?e.clientY:e.pageY; var sp=") + n + QStringLiteral("selected; if(!sp) return; var done=false; var v=") + n +
          pos + QStringLiteral("_pos;"));
    if (vertical) {
        s.Add(QStringLiteral("  if(v+") + n + QStringLiteral("moff<=") + num(l.min) + QStringLiteral("){ v=") + num(l.min + 2) + QStringLiteral("; done=true; }"));
        s.Add(QStringLiteral("  if(v-sp.offsetHeight+") + n + QStringLiteral("moff>=") + num(l.max) + QStringLiteral("){ v=") + num(l.max - 2) + QStringLiteral("; done=true; }"));
        // "d" is the step since the previous move, not since the start of the drag: origy is set
        // to the new top at the end of each move.
        s.Add(QStringLiteral("  var nt=v-") + n + QStringLiteral("y_elem; sp.style.top=nt+\"px\"; var d=nt-") + n + QStringLiteral("origy; pauseEvent(e);"));
        // The note at the end of the generated line is a script comment that only the line break
        // ends, so every entry must stay on a line of its own.
        for (const QString& f : l.before)
            s.Add(QStringLiteral("  var f=") + elem(f) + QStringLiteral("; if(f) f.style.height=(f.offsetHeight+d)+\"px\"; // upper frame"));
        for (const QString& f : l.after)
            s.Add(QStringLiteral("  var f=") + elem(f) + QStringLiteral("; if(f){ f.style.height=(f.offsetHeight-d)+\"px\"; f.style.top=(f.offsetTop+d)+\"px\"; } // lower frame"));
        s.Add(QStringLiteral("  ") + n + QStringLiteral("origy=nt; if(done) ") + n + QStringLiteral("mouseup(0); }"));
    } else {
        // At a limit the pointer value is replaced by one 2 pixels inside the range and the drag
        // is ended: with a minimum of 100, a pointer at 98 counts as 102.
        s.Add(QStringLiteral("  if(v<=") + num(l.min) + QStringLiteral("){ v=") + num(l.min + 2) + QStringLiteral("; done=true; }"));
        s.Add(QStringLiteral("  if(v>=") + num(l.max) + QStringLiteral("){ v=") + num(l.max - 2) + QStringLiteral("; done=true; }"));
        s.Add(QStringLiteral("  var nl=v-") + n + QStringLiteral("x_elem; sp.style.left=nl+\"px\"; var d=nl-") + n + QStringLiteral("origx; pauseEvent(e);"));
        for (const QString& f : l.before)
            s.Add(QStringLiteral("  var f=") + elem(f) + QStringLiteral("; if(f) f.style.width=(f.offsetWidth+d)+\"px\"; // left frame"));
        // The right neighbour loses what the left one gains: a step of 5 makes it 5 narrower and
        // starts it 5 further right, so its right edge stays where it was.
        for (const QString& f : l.after)
            s.Add(QStringLiteral("  var f=") + elem(f) + QStringLiteral("; if(f){ f.style.width=(f.offsetWidth-d)+\"px\"; f.style.left=(f.offsetLeft+d)+\"px\"; } // right frame"));
        s.Add(QStringLiteral("  ") + n + QStringLiteral("origx=nl; if(done) ") + n + QStringLiteral("mouseup(0); }"));
    }
    // Also called with 0 when a limit ends the drag, which works because the event is not used.
    // The test on selected covers a release without a drag.
    s.Add(QStringLiteral("function ") + n + QStringLiteral("mouseup(e){ if(") + n + QStringLiteral("selected) ") + n + QStringLiteral("selected.style.borderColor=") + n +
          QStringLiteral("BC; ") + n + QStringLiteral("selected=null; if(window.getSelection) window.getSelection().removeAllRanges(); return 0; }"));
    // The border colour has to be saved before it turns red, since mouseup puts the saved value
    // back.
    s.Add(QStringLiteral("function ") + n + QStringLiteral("mousedown(e){ var sp=") + me + QStringLiteral(";") +
          (vertical ? QStringLiteral(" e=e||window.event; ") + n + QStringLiteral("moff=(document.all?e.clientY:e.pageY)-sp.offsetTop;") : QString()) + QStringLiteral(" ") + n +
          QStringLiteral("BC=sp.style.borderColor; sp.style.borderColor=\"red\"; ") + n + QStringLiteral("startDrag(sp); return false; }"));
    // Moves are heard on the whole document, so the drag goes on when the pointer runs ahead of
    // the narrow bar. Press and release are heard on the bar itself, whose element must exist when
    // these statements run.
    FDropDownsToLoad->Add(QStringLiteral("   document.addEventListener(\"mousemove\", ") + n + QStringLiteral("docmousemove);"));
    FDropDownsToLoad->Add(QStringLiteral("   ") + me + QStringLiteral(".addEventListener(\"mouseup\", ") + n + QStringLiteral("mouseup);"));
    FDropDownsToLoad->Add(QStringLiteral("   ") + me + QStringLiteral(".addEventListener(\"mousedown\", ") + n + QStringLiteral("mousedown);"));
}

// Writes the script that counts up a fetched report into a table of rows and columns. The shared
// part, doXtab with its helpers and style rules, is written once. Each cross-tab with a button
// then gets a Click function that sets the shared variables and calls doXtab.
void TQRGHTMLDocumentFilter::writeCrossTabScript(TControl* Control)
{
    auto* x = static_cast<TQRWebCrossTab*>(Control);
    const UnicodeString n = x->Name();
    auto missing = [](const UnicodeString& v) { return v.trimmed().isEmpty(); };
    UnicodeString problem;
    // Only the first problem found is reported, and nothing is written for the control then. The
    // data field is required in one form only: the input control or the fixed name, depending on
    // UseDataVarInput.
    if (missing(x->ContentFrame()) || missing(x->DisplayFrame()))
        problem = n + QStringLiteral(" has frames and/or input not specified. No code written.");
    else if (missing(x->RowField) || missing(x->ColumnField))
        problem = n + QStringLiteral(" has unset row and/or column fields . No code written.");
    else if (x->UseDataVarInput && missing(x->DataFieldInput()))
        problem = n + QStringLiteral(" uses data variable input which is not set . No code written.");
    else if (!x->UseDataVarInput && missing(x->DataVariable))
        problem = n + QStringLiteral(" uses data variable which is not set . No code written.");
    if (!problem.isEmpty()) {
        ShowMessage(problem);
        return;
    }
    TStringList& s = *javalist;
    if (x->UseDataVarInput)
        FDropDownsToLoad->Add(QStringLiteral("   ") + x->DataFieldInput() + QStringLiteral("ItemClick(0);"));
    // Only the first complete cross-tab gets in here, so the frames, totals and table settings
    // used below are taken from that control.
    if (!FCrossTabWritten) {
        FCrossTabWritten = true;
        s.Add(QStringLiteral("var xtabRownames=[], xtabRowfield=\"\", xtabColnames=[], xtabColfield=\"\", xtabnumrows=0, xtabnumcols=0, xtabDatafield=\"\", xtabData=[], maxcolw=0, xtabfontsize=10;"));
        s.Add(QStringLiteral("var xtabTitle =\"(xtabTitle is unset)\";"));
        // Keeps the digits before the first point and drops other characters, so "1,234.56" counts
        // as 1234 and a text without digits as 0.
        s.Add(QStringLiteral("function numval(ns){ var s=String(ns), d=\"\"; for(var i=0;i<s.length;i++){ var c=s.charAt(i); if(c==\".\") break; if(c>=\"0\"&&c<=\"9\") d+=c; } return d==\"\"?0:parseInt(d,10); }"));
        s.Add(QStringLiteral("function xtabCell(tag, text, attrs){ var c=document.createElement(tag); if(attrs) for(var k in attrs) c.setAttribute(k, attrs[k]); c.textContent=text; return c; }"));
        s.Add(QStringLiteral("function doXtab(){ var cf=") + elem(x->ContentFrame()) + QStringLiteral(", df=") + elem(x->DisplayFrame()) +
              QStringLiteral("; if(!cf||!df) return; var cdivs=cf.getElementsByTagName(\"div\");"));
        // The field is read from the page at each run. A text containing "Select" counts as no
        // choice made yet: the frame shows the request and the function ends.
        if (x->UseDataVarInput)
            s.Add(QStringLiteral("  xtabDatafield=getText(") + js(x->DataFieldInput()) +
                  QStringLiteral("); if(String(xtabDatafield).indexOf(\"Select\")>=0){ df.innerHTML=\"<p>Please select a variable to analyse</p>\"; return; }"));
        s.Add(QStringLiteral("  xtabRownames=[]; xtabColnames=[];"));
        // First pass: collects the distinct row and column names in the order they first appear.
        // The report repeats the same id for each record, so all the div elements are walked
        // rather than looked up by id.
        s.Add(QStringLiteral("  for(var i=0;i<cdivs.length;i++){ var d=cdivs[i]; if(!d.id) continue; var t=d.textContent.trim();"
                             " if(d.id==xtabRowfield&&xtabRownames.indexOf(t)<0) xtabRownames.push(t); if(d.id==xtabColfield&&xtabColnames.indexOf(t)<0) xtabColnames.push(t); }"));
        // A total for each row needs an extra column, hence the name goes to the columns here and
        // to the rows below. Both must be added before the table is sized.
        if (x->DoRowTotals)
            s.Add(QStringLiteral("  xtabColnames.push(\"Total\");"));
        if (x->DoColumnTotals)
            s.Add(QStringLiteral("  xtabRownames.push(\"Total\");"));
        // Each cell starts at 0, so the second pass can add to it and a combination that does not
        // occur shows 0.
        s.Add(QStringLiteral("  xtabnumrows=xtabRownames.length; xtabnumcols=xtabColnames.length; xtabData=[];"
                             " for(var r=0;r<xtabnumrows;r++){ xtabData.push([]); for(var c=0;c<xtabnumcols;c++) xtabData[r].push(0); }"));
        s.Add(QStringLiteral("  var nr=0, nc=0, nd=0, rt=\"\", ct=\"\", dt=\"\";"));
        // Second pass: counts the row, column and data fields seen so far and keeps the latest
        // text of each.
        s.Add(QStringLiteral("  for(var i=0;i<cdivs.length;i++){ var d=cdivs[i]; if(!d.id) continue; var t=d.textContent.trim(); var got=false;"
                             " if(d.id==xtabRowfield){ nr++; rt=t; got=true; } if(d.id==xtabColfield){ nc++; ct=t; got=true; } if(d.id==xtabDatafield){ nd++; dt=t; got=true; }"));
        // Equal counts mean that a record is complete, in whatever order its three fields came.
        // "got" is needed because the counts stay equal until the next record starts, and an
        // unrelated element in between would add the same value again. The counting relies on
        // every record having all three fields.
        s.Add(QStringLiteral("    if(got&&nr==nc&&nc==nd){ var ri=xtabRownames.indexOf(rt), ci=xtabColnames.indexOf(ct);"
                             " if(ri<0||ci<0||ri>=xtabnumrows||ci>=xtabnumcols){ df.innerHTML=\"bad index<br>\"; return; } xtabData[ri][ci]+=numval(dt); } }"));
        if (x->DoRowTotals)
            s.Add(QStringLiteral("  for(var r=0;r<xtabnumrows;r++){ var t=0; for(var c=0;c<xtabnumcols-1;c++) t+=xtabData[r][c]; xtabData[r][xtabnumcols-1]=t; }"));
        // This loop covers the Total column too, so the corner holds the grand total: rows 3, 4
        // and 5, 6 have row totals 7 and 11, and the last row becomes 8, 10, 18.
        if (x->DoColumnTotals)
            s.Add(QStringLiteral("  for(var c=0;c<xtabnumcols;c++){ var t=0; for(var r=0;r<xtabnumrows-1;r++) t+=xtabData[r][c]; xtabData[xtabnumrows-1][c]=t; }"));
        // Names come from fetched report text: built as elements with textContent, never as markup.
        s.Add(QStringLiteral("  var tb=document.createElement(\"table\"); tb.id=") + js(x->DisplayTablename) +
              QStringLiteral("; tb.setAttribute(\"border\",\"1\"); tb.style.position=\"absolute\"; tb.style.left=\"") + num(x->TableOffsetX) +
              QStringLiteral("px\"; tb.style.top=\"") + num(x->TableOffsetY) + QStringLiteral("px\";"));
        // One more than the number of columns, for the column that holds the row names.
        s.Add(QStringLiteral("  var tr=document.createElement(\"tr\"); tr.appendChild(xtabCell(\"th\", xtabTitle, {colspan: xtabnumcols+1})); tb.appendChild(tr);"));
        s.Add(QStringLiteral("  tr=document.createElement(\"tr\"); tr.appendChild(xtabCell(\"th\", \"\")); for(var c=0;c<xtabnumcols;c++) tr.appendChild(xtabCell(\"th\", xtabColnames[c])); tb.appendChild(tr);"));
        s.Add(QStringLiteral("  for(var r=0;r<xtabnumrows;r++){ tr=document.createElement(\"tr\"); tr.appendChild(xtabCell(\"th\", xtabRownames[r]));"
                             " for(var c=0;c<xtabnumcols;c++) tr.appendChild(xtabCell(\"td\", String(xtabData[r][c]), {width: \"70px\", style: \"text-align:right;\"})); tb.appendChild(tr); }"));
        // The frame is emptied first, so a new run replaces the earlier table or message. The last
        // bracket closes doXtab.
        s.Add(QStringLiteral("  df.textContent=\"\"; df.appendChild(tb); }"));
        const UnicodeString border = num(x->BorderWidth) + QStringLiteral("px solid ") + Qrwebscript::ColTrans(x->BorderColor);
        // These rules name bare elements, so they apply to every table on the page, not just to
        // the cross-tab.
        FStylesheet->Add(QStringLiteral(" table { border: ") + border + QStringLiteral("; border-collapse:collapse; font-size:") + num(x->FontSize) + QStringLiteral("pt;}"));
        FStylesheet->Add(QStringLiteral(" td {align:right;  border: ") + border + QStringLiteral("; padding: ") + num(x->Padding) + QStringLiteral("px; }"));
        FStylesheet->Add(QStringLiteral(" th { height: ") + num(x->RowHeight) + QStringLiteral("px; color:") + Qrwebscript::ColTrans(x->HeadingColor) +
                         QStringLiteral("; background-color:") + Qrwebscript::ColTrans(x->HeadingBackground) + QStringLiteral("; border: ") + border +
                         QStringLiteral("; padding: ") + num(x->Padding) + QStringLiteral("px; }"));
        FStylesheet->Add(QStringLiteral(" "));
    }
    // Without a button no function of this control calls doXtab, but the shared part above has
    // already been written for the others.
    if (missing(x->XTabButton()))
        return;
    // The variables are shared by all cross-tabs, so each button sets them anew just before the
    // call. With variable input the data field is left out here, because doXtab reads it from the
    // page.
    s.Add(QStringLiteral("function ") + x->XTabButton() + QStringLiteral("Click(){ xtabRowfield=") + js(x->RowField) + QStringLiteral("; xtabColfield=") +
          js(x->ColumnField) + QStringLiteral(";") +
          (x->UseDataVarInput ? QString() : QStringLiteral(" xtabDatafield=") + js(x->DataVariable) + QStringLiteral(";")) +
          QStringLiteral(" xtabTitle=") + js(x->XTabTitle) + QStringLiteral(";"));
    s.Add(QStringLiteral("  doXtab(); }"));
}
