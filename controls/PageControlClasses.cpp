// Published properties of the page controls, for form descriptions.
#include "PageControlClasses.h"

#include "BorderEdit.h"
#include "ImageControl.h"
#include "PaintPanel.h"
#include "WinLabel.h"
#include "WinShape.h"
#include "XnsGrid.h"

#include "platform/gui/ClassRegistry.h"

namespace {

// Ties each property name a form can hold to the matching setter, so a loaded value takes the same
// path as one set from code. OnDispFit is not in the list; a form cannot name it and the owner has
// to assign it in code.
void registerBorderEdit()
{
    // The pens and the placeholder font are given as getters, not setters: the field owns these
    // objects, and a form fills in the existing ones instead of replacing them. NoCaptionDraw goes
    // through a setter that only stores the flag, unlike BorderDraw next to it, so it shows at the
    // next paint. A handler entry overwrites the event's single function, so the last assignment
    // wins.
    RegisterComponentClass<TBorderEdit>("TBorderEdit", "TCustomControl")
        .Str("Text", [](TBorderEdit* e, const UnicodeString& v) { e->SetText(v); })
        .Enum<TImeMode>("ImeMode", ImeModeNames, [](TBorderEdit* e, TImeMode v) { e->SetImeMode(v); })
        .Bool("BorderDraw", [](TBorderEdit* e, bool v) { e->SetBorderDraw(v); })
        .Enum<TAlignment>("Alignment", AlignmentNames, [](TBorderEdit* e, TAlignment v) { e->SetAlignment(v); })
        .Bool("ColSeparateDraw", [](TBorderEdit* e, bool v) { e->SetColSeparateDraw(v); })
        .Int("ColSeparateNum", [](TBorderEdit* e, int v) { e->SetColSeparateNum(v); })
        .Object("ColPen", "TPen", [](TBorderEdit* e) { return e->ColPen(); })
        .Object("Pen", "TPen", [](TBorderEdit* e) { return e->Pen(); })
        .Object("NoCaptionPen", "TPen", [](TBorderEdit* e) { return e->NoCaptionPen(); })
        .Object("NoCaptionFont", "TFont", [](TBorderEdit* e) { return e->NoCaptionFont(); })
        .Str("NoCaption", [](TBorderEdit* e, const UnicodeString& v) { e->SetNoCaption(v); })
        .Bool("NoCaptionDraw", [](TBorderEdit* e, bool v) { e->SetNoCaptionDraw(v); })
        .Color("BorderColor", [](TBorderEdit* e, TColor v) { e->SetBorderColor(v); })
        .Ignored("ParentBiDiMode")
        .Ignored("DragCursor")
        .Ignored("DragKind")
        .Ignored("DragMode")
        .Handler<TDispStrEvent>("OnDispStr", [](TBorderEdit* e, const TDispStrEvent& v) { e->OnDispStr = v; })
        .Handler<TNotifyEvent>("OnChange", [](TBorderEdit* e, const TNotifyEvent& v) { e->OnChange = v; });
}

// Align, Anchors, BiDiMode and Constraints are listed as ignored for this control alone; the other
// lists here do not name them. A form that carries such a line for the label therefore has an
// entry to match, but no setter of the label runs for it.
void registerWinLabel()
{
    RegisterComponentClass<TWinLabel>("TWinLabel", "TCustomControl")
        .Enum<TAlignment>("Alignment", AlignmentNames, [](TWinLabel* l, TAlignment v) { l->SetAlignment(v); })
        .Bool("BorderDraw", [](TWinLabel* l, bool v) { l->SetBorderDraw(v); })
        .Enum<TTextLayout>("Layout", TextLayoutNames, [](TWinLabel* l, TTextLayout v) { l->SetLayout(v); })
        .Object("Pen", "TPen", [](TWinLabel* l) { return l->Pen(); })
        .Object("Font", "TFont", [](TWinLabel* l) { return l->Font(); })
        .Str("Caption", [](TWinLabel* l, const UnicodeString& v) { l->SetCaption(v); })
        .Bool("NoCaptionDraw", [](TWinLabel* l, bool v) { l->SetNoCaptionDraw(v); })
        .Object("NoCaptionPen", "TPen", [](TWinLabel* l) { return l->NoCaptionPen(); })
        .Object("NoCaptionFont", "TFont", [](TWinLabel* l) { return l->NoCaptionFont(); })
        .Str("NoCaption", [](TWinLabel* l, const UnicodeString& v) { l->SetNoCaption(v); })
        .Ignored("Align")
        .Ignored("Anchors")
        .Ignored("BiDiMode")
        .Ignored("Constraints")
        .Ignored("ParentBiDiMode")
        .Ignored("DragCursor")
        .Ignored("DragKind")
        .Ignored("DragMode");
}

void registerWinShape()
{
    // The names a form may write for Shape are spelled out here beside their values, so a new
    // TWinShapeType value needs its pair added before a form can use it. Pen and Brush are reached
    // through getters and changed in place.
    RegisterComponentClass<TWinShape>("TWinShape", "TCustomControl")
        .Enum<TWinShapeType>("Shape", {{"wsRectangle", wsRectangle}, {"wsHorLine", wsHorLine}, {"wsVertLine", wsVertLine}},
                             [](TWinShape* s, TWinShapeType v) { s->SetShape(v); })
        .Object("Pen", "TPen", [](TWinShape* s) { return s->Pen(); })
        .Object("Brush", "TBrush", [](TWinShape* s) { return s->Brush(); });
}

void registerImageControl()
{
    // Picture goes through EnsurePicture because Picture() returns nullptr until the box has been
    // given one, and the loader needs an object to fill. Zoom keeps its range check: 250 is taken,
    // while 0 or 1000 leaves the previous value, 100 in a new box. FileName has no entry, as the
    // box only ever clears it.
    RegisterComponentClass<TImageControl>("TImageControl", "TCustomControl")
        .Bool("BorderDraw", [](TImageControl* i, bool v) { i->SetBorderDraw(v); })
        .Object("Pen", "TPen", [](TImageControl* i) { return i->Pen(); })
        .Bool("Proportional", [](TImageControl* i, bool v) { i->SetProportional(v); })
        .Bool("Center", [](TImageControl* i, bool v) { i->SetCenter(v); })
        .Int("Zoom", [](TImageControl* i, int v) { i->SetZoom(v); })
        .Object("Picture", "TPicture", [](TImageControl* i) { return i->EnsurePicture(); })
        .Ignored("ParentBiDiMode")
        .Ignored("DragCursor")
        .Ignored("DragKind")
        .Ignored("DragMode");
}

// StartEx, EndEx, LayerEx and Zoom3D are written straight into public fields and cause no repaint,
// while DefaultPaint and Active go through setters that invalidate the panel. A field that starts
// to affect the drawing would need a setter here too.
void registerPaintPanel()
{
    RegisterComponentClass<TPaintPanel>("TPaintPanel", "TPanel")
        .Bool("DefaultPaint", [](TPaintPanel* p, bool v) { p->SetDefaultPaint(v); })
        .Handler<TNotifyEvent>("OnPaint", [](TPaintPanel* p, const TNotifyEvent& v) { p->OnPaint = v; })
        .Handler<TNotifyEvent>("OnPaintAfter", [](TPaintPanel* p, const TNotifyEvent& v) { p->OnPaintAfter = v; })
        .Handler<TFileDropEvent>("OnFileDrop", [](TPaintPanel* p, const TFileDropEvent& v) { p->OnFileDrop = v; })
        .Handler<TNotifyEvent>("OnLeftChange", [](TPaintPanel* p, const TNotifyEvent& v) { p->OnLeftChange = v; })
        .Handler<TNotifyEvent>("OnVisibleChanging", [](TPaintPanel* p, const TNotifyEvent& v) { p->OnVisibleChanging = v; })
        .Int("StartEx", [](TPaintPanel* p, int v) { p->StartEx = v; })
        .Int("EndEx", [](TPaintPanel* p, int v) { p->EndEx = v; })
        .Int("LayerEx", [](TPaintPanel* p, int v) { p->LayerEx = v; })
        .Bool("Active", [](TPaintPanel* p, bool v) { p->SetActive(v); })
        .Float("Zoom3D", [](TPaintPanel* p, double v) { p->Zoom3D = v; })
        .Ignored("DoubleBuffered");  // windows here are always double-buffered
}

void registerXnsGrid()
{
    // Registered in two steps, with the factory written out, to keep a reference to the class
    // entry: ColWidths has no ready-made property kind and is added to the same entry by hand
    // below. The reference matters, since a copy would lose that addition.
    ClassInfo& info = ClassRegistry::Register("XnsGrid", "TStringGrid", [](TComponent* owner) -> TComponent* { return new XnsGrid(owner); });
    // OnDispCellStr and OnAfterEdit share one event type, so the compiler will not notice if their
    // two setters are swapped.
    PublishedProperties<XnsGrid>(info)
        .Bool("EnableCtrlC", [](XnsGrid* g, bool v) { g->EnableCtrlC = v; })
        .Bool("EnableCtrlV", [](XnsGrid* g, bool v) { g->EnableCtrlV = v; })
        .Bool("CanEdit", [](XnsGrid* g, bool v) { g->CanEdit = v; })
        .Bool("MultiSelect", [](XnsGrid* g, bool v) { g->MultiSelect = v; })
        .Color("ActiveCellColor", [](XnsGrid* g, TColor v) { g->SetActiveCellColor(v); })
        .Color("SelectCellColor", [](XnsGrid* g, TColor v) { g->SetSelectCellColor(v); })
        .Color("DefaultCellBackColor", [](XnsGrid* g, TColor v) { g->SetDefaultCellBackColor(v); })
        .Color("CellBorderColor", [](XnsGrid* g, TColor v) { g->SetCellBorderColor(v); })
        .Color("EditBackColor", [](XnsGrid* g, TColor v) { g->EditBackColor = v; })
        .Handler<TCellAttrEvent>("OnCellAttr", [](XnsGrid* g, const TCellAttrEvent& v) { g->OnCellAttr = v; })
        .Handler<TDispCellStrEvent>("OnDispCellStr", [](XnsGrid* g, const TDispCellStrEvent& v) { g->OnDispCellStr = v; })
        .Handler<TStartEditEvent>("OnStartEdit", [](XnsGrid* g, const TStartEditEvent& v) { g->OnStartEdit = v; })
        .Handler<TDispCellStrEvent>("OnAfterEdit", [](XnsGrid* g, const TDispCellStrEvent& v) { g->OnAfterEdit = v; })
        .Handler<TUserDrawCellFuncEvent>("OnUserDrawCell", [](XnsGrid* g, const TUserDrawCellFuncEvent& v) { g->OnUserDrawCell = v; })
        .Handler<TNotifyEvent>("OnColWidthsChanged", [](XnsGrid* g, const TNotifyEvent& v) { g->OnColWidthsChanged = v; });
    // "ColWidths = (34 192 40)": one width per column from the first; the column count comes first.
    PropertyInfo widths;
    // Receives the object as a plain TObject and casts it back, which holds because the setter is
    // stored only in the XnsGrid entry. The checks have no return after Fail, so the code below
    // them counts on Fail to leave the function.
    widths.set = [](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::List)
            ctx.Fail(QStringLiteral("a list of widths in parentheses was expected"));
        auto* grid = dynamic_cast<XnsGrid*>(o);
        for (size_t i = 0; i < v.list.size(); ++i) {
            if (v.list[i].kind != FormValue::Integer)
                ctx.Fail(QStringLiteral("a column width must be a whole number"));
            // Surplus widths are checked for their kind but then dropped, and columns without a
            // width keep the one they have. With two columns, (34 192 40) sets columns 0 and 1 and
            // skips 40; with four, column 3 is untouched.
            if (int(i) < grid->ColCount())
                grid->SetColWidths(int(i), int(v.list[i].integer));
        }
    };
    // The key is written in lower case by hand, unlike the names given to the builder calls above.
    info.properties[QStringLiteral("colwidths")] = std::move(widths);
}

} // namespace

void RegisterPageControlClasses()
{
    // Lives as long as the program and is a plain bool without a lock, so the calls belong on one
    // thread.
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call that arrives during the registrations returns at once
    // instead of registering everything twice.
    done = true;
    registerBorderEdit();
    registerWinLabel();
    registerWinShape();
    registerImageControl();
    registerPaintPanel();
    registerXnsGrid();
}
