// Published properties of the containers and layout classes, for form descriptions.
#include "ClassRegistry.h"
#include "GroupBox.h"
#include "Grids.h"
#include "PageControl.h"
#include "ScrollBox.h"
#include "Splitter.h"
#include "StatusBar.h"

namespace {

// Maps the names written in a form description to the alignment values. The table is filled during
// static initialisation, so registration has to run after that, not from another file's static
// initialiser.
const std::vector<std::pair<const char*, TAlign>> alignNames = {
    {"alNone", alNone}, {"alTop", alTop}, {"alBottom", alBottom}, {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient}};

// TControl is registered with nullptr where creatable classes give a function that makes the
// object. It is there to carry Align and OnResize.
void registerControlLayout()
{
    // Align gets two functions, one to set the value and one to read it back; many properties
    // below have only the first. HandlerField takes the event member itself, whereas Handler takes
    // a function that assigns it.
    PublishedProperties<TControl>(ClassRegistry::Register("TControl", "TComponent", nullptr))
        .Enum<TAlign>("Align", alignNames, [](TControl* c, TAlign v) { c->SetAlign(v); }, false, [](TControl* c) { return c->Align(); })
        .HandlerField<TNotifyEvent>("OnResize", &TControl::OnResize);
}

void registerScrollBox()
{
    // Describes the scroll bar object by itself, so that the scroll box's two bars share one set
    // of properties. Names given to Ignored come with no function, so their values reach no member
    // of the bar.
    RegisterPropertyClass<TControlScrollBar>("TControlScrollBar")
        .Int("Position", [](TControlScrollBar* b, int v) { b->SetPosition(v); }, [](TControlScrollBar* b) { return b->Position(); })
        .Int("Range", [](TControlScrollBar* b, int v) { b->SetRange(v); }, [](TControlScrollBar* b) { return b->Range(); })
        .Int("Increment", [](TControlScrollBar* b, int v) { b->SetIncrement(v); }, [](TControlScrollBar* b) { return b->Increment(); })
        .Bool("Tracking", [](TControlScrollBar* b, bool v) { b->SetTracking(v); }, [](TControlScrollBar* b) { return b->Tracking(); })
        .Bool("Visible", [](TControlScrollBar* b, bool v) { b->SetVisible(v); }, [](TControlScrollBar* b) { return b->Visible(); })
        .Ignored("Margin")
        .Ignored("Smooth")
        .Ignored("ButtonSize")
        .Ignored("Size")
        .Ignored("Style")
        .Ignored("ThumbSize")
        .Ignored("ParentColor")
        .Ignored("Color");
    // The two bars have getters but no setters: a description changes the bar the box already has
    // and does not replace it. The class name given with each getter leads to the properties
    // registered above.
    RegisterComponentClass<TScrollBox>("TScrollBox", "TWinControl")
        .Object("HorzScrollBar", "TControlScrollBar", [](TScrollBox* s) { return s->HorzScrollBar(); })
        .Object("VertScrollBar", "TControlScrollBar", [](TScrollBox* s) { return s->VertScrollBar(); })
        .Bool("AutoScroll", [](TScrollBox* s, bool v) { s->SetAutoScroll(v); }, [](TScrollBox* s) { return s->AutoScroll(); })
        .Enum<TBorderStyle>("BorderStyle", {{"bsNone", bsNone}, {"bsSingle", bsSingle}}, [](TScrollBox* s, TBorderStyle v) { s->SetBorderStyle(v); },
                            false, [](TScrollBox* s) { return s->BorderStyle(); });
}

void registerSplitterAndGroupBox()
{
    RegisterComponentClass<TSplitter>("TSplitter", "TGraphicControl")
        .Int("MinSize", [](TSplitter* s, int v) { s->SetMinSize(v); })
        .Handler<TNotifyEvent>("OnMoved", [](TSplitter* s, const TNotifyEvent& e) { s->OnMoved = e; })
        .Ignored("Beveled")
        .Ignored("ResizeStyle")
        .Ignored("AutoSnap");
    // The caption is passed on as a string both ways, with no conversion here.
    RegisterComponentClass<TGroupBox>("TGroupBox", "TCustomControl")
        .Str("Caption", [](TGroupBox* g, const UnicodeString& v) { g->SetCaption(v); }, [](TGroupBox* g) { return g->Caption(); });
}

void registerPageControl()
{
    // Registered directly instead of through RegisterComponentClass, because the ClassInfo
    // reference is needed again below to add ActivePage by hand.
    ClassInfo& pageControl = ClassRegistry::Register("TPageControl", "TCustomControl", [](TComponent* owner) -> TComponent* { return new TPageControl(owner); });
    PublishedProperties<TPageControl>(pageControl)
        .Handler<TNotifyEvent>("OnChange", [](TPageControl* p, const TNotifyEvent& e) { p->OnChange = e; })
        .Handler<TTabChangingEvent>("OnChanging", [](TPageControl* p, const TTabChangingEvent& e) { p->OnChanging = e; })
        .Ignored("TabIndex")
        .Ignored("MultiLine")
        .Ignored("TabPosition")
        .Ignored("Style")
        .Ignored("TabHeight")
        .Ignored("TabWidth")
        .Ignored("HotTrack")
        .Ignored("Images");
    // The page is named before it is read, so the name waits for the end of reading.
    PropertyInfo activePage;
    activePage.set = [](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        // A page is referred to by its bare name, as in ActivePage = GeneralPage; a quoted string
        // or a number is refused.
        if (v.kind != FormValue::Ident)
            ctx.Fail(QStringLiteral("a page name was expected"));
        // Only the name is handed over here, so this setter does not need the page to exist yet.
        dynamic_cast<TPageControl*>(o)->SetActivePageName(v.text);
    };
    // Entries put straight into the map use the lower-case name as their key, unlike the
    // mixed-case names given to the calls above. A new entry made this way has to follow the same
    // spelling.
    pageControl.properties[QStringLiteral("activepage")] = std::move(activePage);

    RegisterComponentClass<TTabSheet>("TTabSheet", "TWinControl")
        .Str("Caption", [](TTabSheet* t, const UnicodeString& v) { t->SetCaption(v); }, [](TTabSheet* t) { return t->Caption(); })
        .Bool("TabVisible", [](TTabSheet* t, bool v) { t->SetTabVisible(v); })
        .Int("PageIndex", [](TTabSheet* t, int v) { t->SetPageIndex(v); })
        .Ignored("PageControl")
        .Ignored("ImageIndex");
}

void registerStatusBar()
{
    // These properties serve the Panels setter below, which looks them up by class name for each
    // item. A property added here is therefore accepted in a panel item without touching that
    // setter.
    RegisterPropertyClass<TStatusPanel>("TStatusPanel")
        .Int("Width", [](TStatusPanel* p, int v) { p->SetWidth(v); })
        .Enum<TAlignment>("Alignment", AlignmentNames, [](TStatusPanel* p, TAlignment v) { p->SetAlignment(v); })
        .Str("Text", [](TStatusPanel* p, const UnicodeString& v) { p->SetText(v); })
        .Ignored("Bevel")
        .Ignored("Style");
    ClassInfo& statusBar = ClassRegistry::Register("TStatusBar", "TCustomControl", [](TComponent* owner) -> TComponent* { return new TStatusBar(owner); });
    PublishedProperties<TStatusBar>(statusBar)
        .Bool("SimplePanel", [](TStatusBar* s, bool v) { s->SetSimplePanel(v); })
        .Str("SimpleText", [](TStatusBar* s, const UnicodeString& v) { s->SetSimpleText(v); })
        .Ignored("SizeGrip")
        .Ignored("UseSystemFont");
    // "Panels = <item Width = 60 end ...>": one panel per item, its properties set in order.
    PropertyInfo panels;
    // Rebuilds the panels from the parsed items. Two items with Width = 60 and Width = 80 give two
    // panels in that order, each filled through the setters registered for TStatusPanel.
    panels.set = [](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::Collection)
            ctx.Fail(QStringLiteral("a collection in angle brackets was expected"));
        auto* bar = dynamic_cast<TStatusBar*>(o);
        // The lookup happens when a form is read, not during registration. The result is used
        // unchecked, so TStatusPanel must stay registered under exactly this name.
        const ClassInfo* info = ClassRegistry::Find(QStringLiteral("TStatusPanel"));
        // Existing panels go first, so setting the property a second time replaces the panels
        // instead of adding to them.
        bar->Panels()->Clear();
        for (const std::vector<FormProperty>& item : v.items) {
            TStatusPanel* panel = bar->Panels()->Add();
            for (const FormProperty& p : item) {
                FormLoadContext at = ctx;
                at.line = p.line;
                const PropertyInfo* prop = info->Find(p.name);
                // The call below uses prop without another test, so this relies on Fail not
                // returning.
                if (!prop || !prop->set)
                    at.Fail(QStringLiteral("unknown property %1 of a status panel").arg(p.name));
                // The copied context goes along too, so a value the panel's setter refuses is also
                // reported at the property's line.
                prop->set(panel, p.value, at);
            }
        }
    };
    statusBar.properties[QStringLiteral("panels")] = std::move(panels);
}

void registerGrids()
{
    // The common grid class has no creating function; the concrete grids below name it as their
    // ancestor. RowCount goes to SetBaseRowCount, while ColCount goes to SetColCount. Options
    // reaches SetOptions as one whole set, not option by option.
    PublishedProperties<TCustomGrid>(ClassRegistry::Register("TCustomGrid", "TCustomControl", nullptr))
        .Int("ColCount", [](TCustomGrid* g, int v) { g->SetColCount(v); })
        .Int("RowCount", [](TCustomGrid* g, int v) { g->SetBaseRowCount(v); })
        .Int("FixedCols", [](TCustomGrid* g, int v) { g->SetFixedCols(v); })
        .Int("FixedRows", [](TCustomGrid* g, int v) { g->SetFixedRows(v); })
        .Int("DefaultColWidth", [](TCustomGrid* g, int v) { g->SetDefaultColWidth(v); })
        .Int("DefaultRowHeight", [](TCustomGrid* g, int v) { g->SetDefaultRowHeight(v); })
        .Int("GridLineWidth", [](TCustomGrid* g, int v) { g->SetGridLineWidth(v); })
        .Color("FixedColor", [](TCustomGrid* g, TColor v) { g->SetFixedColor(v); })
        .Set<TGridOption>("Options",
                          {{"goFixedVertLine", goFixedVertLine}, {"goFixedHorzLine", goFixedHorzLine}, {"goVertLine", goVertLine},
                           {"goHorzLine", goHorzLine}, {"goRangeSelect", goRangeSelect}, {"goDrawFocusSelected", goDrawFocusSelected},
                           {"goRowSizing", goRowSizing}, {"goColSizing", goColSizing}, {"goRowMoving", goRowMoving},
                           {"goColMoving", goColMoving}, {"goEditing", goEditing}, {"goTabs", goTabs}, {"goRowSelect", goRowSelect},
                           {"goAlwaysShowEditor", goAlwaysShowEditor}, {"goThumbTracking", goThumbTracking}},
                          [](TCustomGrid* g, TGridOptions v) { g->SetOptions(v); })
        .Enum<TScrollStyle>("ScrollBars", {{"ssNone", ssNone}, {"ssHorizontal", ssHorizontal}, {"ssVertical", ssVertical}, {"ssBoth", ssBoth}},
                            [](TCustomGrid* g, TScrollStyle v) { g->SetScrollBars(v); })
        .Handler<TNotifyEvent>("OnTopLeftChanged", [](TCustomGrid* g, const TNotifyEvent& e) { g->OnTopLeftChanged = e; })
        .Ignored("DefaultDrawing")
        .Ignored("BorderStyle");
    // Cell drawing, selection and edit events are registered at this level, not on TCustomGrid.
    RegisterComponentClass<TDrawGrid>("TDrawGrid", "TCustomGrid")
        .Handler<TDrawCellEvent>("OnDrawCell", [](TDrawGrid* g, const TDrawCellEvent& e) { g->OnDrawCell = e; })
        .Handler<TSelectCellEvent>("OnSelectCell", [](TDrawGrid* g, const TSelectCellEvent& e) { g->OnSelectCell = e; })
        .Handler<TSetEditEvent>("OnSetEditText", [](TDrawGrid* g, const TSetEditEvent& e) { g->OnSetEditText = e; });
    // Adds no properties of its own; it names TDrawGrid as its ancestor.
    RegisterComponentClass<TStringGrid>("TStringGrid", "TDrawGrid");
}

} // namespace

// Has to run before a form description that uses these classes is read. Within this order a class
// comes after those of its ancestors that are registered here: TControl is first, and TCustomGrid
// precedes TDrawGrid and TStringGrid.
void RegisterLayoutClasses()
{
    registerControlLayout();
    registerScrollBox();
    registerSplitterAndGroupBox();
    registerPageControl();
    registerStatusBar();
    registerGrids();
}
