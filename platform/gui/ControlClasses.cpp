// Published properties of tool bars, buttons, menus and list controls, for form descriptions.
#include "ApplicationEvents.h"
#include "Buttons.h"
#include "CheckControls.h"
#include "ClassRegistry.h"
#include "Dialogs.h"
#include "ImgList.h"
#include "ListControls.h"
#include "RichEdit.h"
#include "Menus.h"
#include "Timer.h"
#include "ToolBar.h"

namespace {

// A reference to another component of the form, by name; the component must come earlier.
template <class T>
T* componentOf(const FormValue& v, const FormLoadContext& ctx)
{
    // Only a bare identifier counts as a reference: a quoted 'ImageList1' has another kind and is
    // refused, even if a component of that name exists.
    if (v.kind != FormValue::Ident)
        ctx.Fail(QStringLiteral("a component name was expected"));
    // A load with no form, a name that is not found and a component of another class all come out
    // as null here, so the three share the message below. For a tool bar's Images, the name of a
    // timer fails just like a misspelt one.
    T* found = ctx.form ? dynamic_cast<T*>(ctx.form->FindComponent(v.text)) : nullptr;
    if (!found)
        ctx.Fail(QStringLiteral("no component %1 of the right kind before this line").arg(v.text));
    return found;
}

// A reference to another component of the form, by name, wherever it comes in the
// description: it is looked up once all components are read.
template <class C, class T>
PropertyInfo laterComponent(std::function<void(C*, T*)> set)
{
    PropertyInfo p;
    // `set` is captured by copy because the setter stays in the class table after this function
    // has returned; a reference to the parameter would dangle.
    p.set = [set](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        if (v.kind != FormValue::Ident)
            ctx.Fail(QStringLiteral("a component name was expected"));
        auto* target = dynamic_cast<C*>(o);
        const QString name = v.text;
        // The step keeps its own copy of the name and the target's pointer, so the target must
        // still exist when it runs. Example: a panel with PopupMenu = PopupMenu1 is read before
        // PopupMenu1 itself; only the name is noted then, and SetPopupMenu is called once the
        // deferred lookup finds the menu.
        ctx.Defer([set, target, name](const FormLoadContext& later) {
            T* found = later.form ? dynamic_cast<T*>(later.form->FindComponent(name)) : nullptr;
            if (!found)
                later.Fail(QStringLiteral("no component %1 of the right kind").arg(name));
            set(target, found);
        });
    };
    return p;
}

// The property table of a class registered earlier, to add to.
ClassInfo& registeredClass(const char* name)
{
    // Find's result is dereferenced unchecked, so the class must be registered before this is
    // called. A reference is returned, with the const cast away, so that new entries land in the
    // registered table and not in a copy.
    return const_cast<ClassInfo&>(*ClassRegistry::Find(QLatin1String(name)));
}

// Pairs each word of an Options set with its enumerator. The list is built during start-up, so
// registration has to run after that: a call from another file's global initialiser could find it
// still empty.
const std::vector<std::pair<const char*, TOpenOption>> openOptionNames = {
    {"ofReadOnly", ofReadOnly}, {"ofOverwritePrompt", ofOverwritePrompt}, {"ofHideReadOnly", ofHideReadOnly},
    {"ofNoChangeDir", ofNoChangeDir}, {"ofShowHelp", ofShowHelp}, {"ofNoValidate", ofNoValidate},
    {"ofAllowMultiSelect", ofAllowMultiSelect}, {"ofExtensionDifferent", ofExtensionDifferent},
    {"ofPathMustExist", ofPathMustExist}, {"ofFileMustExist", ofFileMustExist}, {"ofCreatePrompt", ofCreatePrompt},
    {"ofShareAware", ofShareAware}, {"ofNoReadOnlyReturn", ofNoReadOnlyReturn}, {"ofNoTestFileCreate", ofNoTestFileCreate},
    {"ofNoNetworkButton", ofNoNetworkButton}, {"ofNoLongNames", ofNoLongNames}, {"ofOldStyleDialog", ofOldStyleDialog},
    {"ofNoDereferenceLinks", ofNoDereferenceLinks}, {"ofEnableIncludeNotify", ofEnableIncludeNotify},
    {"ofEnableSizing", ofEnableSizing}, {"ofDontAddToRecent", ofDontAddToRecent}, {"ofForceShowHidden", ofForceShowHidden}};

// Menus, the menu bar, pop-up menus and the form's and controls' references to them.
void registerMenus()
{
    // Caption goes through SetCaptionWithAccessKey, where the buttons and check boxes below use
    // plain SetCaption. ShortCut is not in this chain because it takes two kinds of value; it is
    // added to the finished entry afterwards.
    RegisterComponentClass<TMenuItem>("TMenuItem", "TComponent")
        .Str("Caption", [](TMenuItem* m, const UnicodeString& v) { m->SetCaptionWithAccessKey(v); }, [](TMenuItem* m) { return m->Caption(); })
        .Bool("Enabled", [](TMenuItem* m, bool v) { m->SetEnabled(v); })
        .Bool("Visible", [](TMenuItem* m, bool v) { m->SetVisible(v); })
        .Bool("Checked", [](TMenuItem* m, bool v) { m->SetChecked(v); })
        .Bool("RadioItem", [](TMenuItem* m, bool v) { m->SetRadioItem(v); })
        .Bool("AutoCheck", [](TMenuItem* m, bool v) { m->SetAutoCheck(v); })
        .Int("GroupIndex", [](TMenuItem* m, int v) { m->SetGroupIndex(v); })
        .Int("ImageIndex", [](TMenuItem* m, int v) { m->SetImageIndex(v); })
        .Int("Tag", [](TMenuItem* m, int v) { m->SetTag(v); })
        .Str("Hint", [](TMenuItem* m, const UnicodeString& v) { m->SetHint(v); })
        .Handler<TNotifyEvent>("OnClick", [](TMenuItem* m, const TNotifyEvent& e) { m->OnClick = e; });
    // A shortcut is stored as its number, or written as its text ('Ctrl+S').
    registeredClass("TMenuItem").properties[QStringLiteral("shortcut")].set = [](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        TShortCut shortCut = scNone;
        // A number is taken as it is. 'Ctrl+S' fails this test, passes the String check, and is
        // then converted, stored and compared with scNone in one condition. The order of the ||
        // matters: text is converted only when the value is a string, so an identifier is refused
        // without touching shortCut.
        if (v.kind == FormValue::Integer)
            shortCut = TShortCut(v.integer);
        else if (v.kind != FormValue::String || (shortCut = TextToShortCut(v.text)) == scNone)
            ctx.Fail(QStringLiteral("a shortcut was expected"));
        dynamic_cast<TMenuItem*>(o)->SetShortCut(shortCut);
    };

    const std::vector<std::pair<const char*, int>> autoHotkeys = {{"maAutomatic", 0}, {"maManual", 1}, {"maParent", 2}};
    // TMenu gets a null factory, where the tool bar and list classes pass one that creates the
    // component: it is here to hold what main and pop-up menus share. It must come before the
    // Images line below, which looks it up by name.
    PublishedProperties<TMenu>(ClassRegistry::Register("TMenu", "TComponent", nullptr))
        .Int("Left", [](TMenu*, int) {})
        .Int("Top", [](TMenu*, int) {})
        // Access keys are those the captions mark; none are made up.
        .Enum<int>("AutoHotkeys", autoHotkeys, [](TMenu*, int) {});
    // Deferred, so the image list may be described after the menu. Keys written straight into a
    // property map are in lower case, whereas the chained calls take the name in mixed case; keep
    // to that when adding one.
    registeredClass("TMenu").properties[QStringLiteral("images")] = laterComponent<TMenu, TImageList>([](TMenu* m, TImageList* l) { m->SetImages(l); });
    RegisterComponentClass<TMainMenu>("TMainMenu", "TMenu");
    RegisterComponentClass<TPopupMenu>("TPopupMenu", "TMenu")
        .Bool("AutoPopup", [](TPopupMenu* m, bool v) { m->SetAutoPopup(v); })
        .Handler<TNotifyEvent>("OnPopup", [](TPopupMenu* m, const TNotifyEvent& e) { m->OnPopup = e; });

    // Sits on TControl, so the controls derived from it need no entry of their own.
    // ForwardingWidget::contextMenuEvent walks from a control up through its parents asking for
    // this menu; one with AutoPopup on keeps the widget's built-in menu from opening.
    registeredClass("TControl").properties[QStringLiteral("popupmenu")] =
        laterComponent<TControl, TPopupMenu>([](TControl* c, TPopupMenu* m) { c->SetPopupMenu(m); });
    // Only a TMainMenu will do: the name of a TPopupMenu makes the cast give null, and the
    // deferred step fails.
    registeredClass("TForm").properties[QStringLiteral("menu")] = laterComponent<TForm, TMainMenu>([](TForm* f, TMainMenu* m) { f->SetMenu(m); });
}

// Timers, the application's events and the file dialogs.
void registerNonVisualClasses()
{
    // Left and Top are accepted and dropped, here and for the components below: they only place
    // the icon in the form designer, yet form descriptions contain them.
    RegisterComponentClass<TTimer>("TTimer", "TComponent")
        .Int("Left", [](TTimer*, int) {})
        .Int("Top", [](TTimer*, int) {})
        .Bool("Enabled", [](TTimer* t, bool v) { t->SetEnabled(v); })
        .Int("Interval", [](TTimer* t, int v) { t->SetInterval(v); })
        .Handler<TNotifyEvent>("OnTimer", [](TTimer* t, const TNotifyEvent& e) { t->OnTimer = e; });
    RegisterComponentClass<TApplicationEvents>("TApplicationEvents", "TComponent")
        .Int("Left", [](TApplicationEvents*, int) {})
        .Int("Top", [](TApplicationEvents*, int) {})
        .Handler<TMessageEvent>("OnMessage", [](TApplicationEvents* a, const TMessageEvent& e) { a->OnMessage = e; })
        .Handler<TExceptionEvent>("OnException", [](TApplicationEvents* a, const TExceptionEvent& e) { a->OnException = e; })
        .Handler<TIdleEvent>("OnIdle", [](TApplicationEvents* a, const TIdleEvent& e) { a->OnIdle = e; });
    RegisterComponentClass<TOpenDialog>("TOpenDialog", "TComponent")
        .Int("Left", [](TOpenDialog*, int) {})
        .Int("Top", [](TOpenDialog*, int) {})
        .Str("Title", [](TOpenDialog* d, const UnicodeString& v) { d->SetTitle(v); })
        .Str("Filter", [](TOpenDialog* d, const UnicodeString& v) { d->SetFilter(v); })
        .Int("FilterIndex", [](TOpenDialog* d, int v) { d->SetFilterIndex(v); })
        .Str("FileName", [](TOpenDialog* d, const UnicodeString& v) { d->SetFileName(v); })
        .Str("InitialDir", [](TOpenDialog* d, const UnicodeString& v) { d->SetInitialDir(v); })
        .Str("DefaultExt", [](TOpenDialog* d, const UnicodeString& v) { d->SetDefaultExt(v); })
        .Set<TOpenOption>("Options", openOptionNames, [](TOpenDialog* d, TOpenOptions v) { d->SetOptions(v); });
    // Save and picture dialogs add no properties of their own; naming TOpenDialog as the parent is
    // what links them to Filter, Options and the rest.
    RegisterComponentClass<TSaveDialog>("TSaveDialog", "TOpenDialog");
    RegisterComponentClass<TOpenPictureDialog>("TOpenPictureDialog", "TOpenDialog");
}

} // namespace

// Fills the class registry with the value classes, components and dialogs that a form description
// may name. TControl and TForm must be registered before the call, because registerMenus looks
// both up and writes into their tables. TStrings and TBitmap come first; the Items, Lines and
// Glyph properties further down refer to them by class name, and their contents are loaded through
// those two tables.
void RegisterButtonAndMenuClasses()
{
    // "Items.Strings = ('a' 'b')" fills a list of texts.
    RegisterPropertyClass<TStrings>("TStrings").Strings(
        "Strings",
        [](TStrings* list, const QStringList& lines) {
            // Emptying the list first makes loading replace its contents: ('a' 'b') read into a
            // list that holds 'x' leaves two entries, not three.
            list->Clear();
            for (const QString& line : lines)
                list->Add(line);
        },
        [](TStrings* list) {
            QStringList lines;
            for (int i = 0; i < list->Count(); ++i)
                lines << list->Get(i);
            return lines;
        });
    // A glyph is stored as the bitmap's length, then its file bytes.
    RegisterPropertyClass<TBitmap>("TBitmap").Binary("Data", [](TBitmap* b, const QByteArray& v) { b->LoadFromBytes(v.size() > 4 ? v.mid(4) : QByteArray()); });

    RegisterComponentClass<TImageList>("TImageList", "TComponent")
        .Int("Width", [](TImageList* l, int v) { l->SetWidth(v); })
        .Int("Height", [](TImageList* l, int v) { l->SetHeight(v); })
        .Int("Left", [](TImageList*, int) {})
        .Int("Top", [](TImageList*, int) {});

    // The entry is kept in a reference because Images is written into its property map by hand
    // after the chained calls. The factory passes the owner on to the new component.
    ClassInfo& toolBar = ClassRegistry::Register("TToolBar", "TWinControl", [](TComponent* owner) -> TComponent* { return new TToolBar(owner); });
    PublishedProperties<TToolBar>(toolBar)
        .Int("ButtonWidth", [](TToolBar* t, int v) { t->SetButtonWidth(v); })
        .Int("ButtonHeight", [](TToolBar* t, int v) { t->SetButtonHeight(v); })
        .Int("Indent", [](TToolBar* t, int v) { t->SetIndent(v); })
        .Bool("Flat", [](TToolBar* t, bool v) { t->SetFlat(v); })
        .Bool("ShowCaptions", [](TToolBar* t, bool v) { t->SetShowCaptions(v); })
        .Str("Caption", [](TToolBar*, const UnicodeString&) {});
    // Unlike a menu's Images, this reference is resolved at once by componentOf. The image list
    // therefore has to be described before the tool bar; one that comes later is reported as not
    // found.
    toolBar.properties[QStringLiteral("images")].set = [](TObject* o, const FormValue& v, const FormLoadContext& ctx) {
        dynamic_cast<TToolBar*>(o)->SetImages(componentOf<TImageList>(v, ctx));
    };

    RegisterComponentClass<TToolButton>("TToolButton", "TGraphicControl")
        .Enum<TToolButtonStyle>("Style", {{"tbsButton", tbsButton}, {"tbsCheck", tbsCheck}, {"tbsDropDown", tbsDropDown},
                                          {"tbsSeparator", tbsSeparator}, {"tbsDivider", tbsDivider}},
                                [](TToolButton* b, TToolButtonStyle v) { b->SetStyle(v); })
        .Bool("Grouped", [](TToolButton* b, bool v) { b->SetGrouped(v); })
        .Bool("Down", [](TToolButton* b, bool v) { b->SetDown(v); })
        .Bool("AllowAllUp", [](TToolButton* b, bool v) { b->SetAllowAllUp(v); })
        .Int("ImageIndex", [](TToolButton* b, int v) { b->SetImageIndex(v); })
        .Str("Caption", [](TToolButton* b, const UnicodeString& v) { b->SetCaption(v); }, [](TToolButton* b) { return b->Caption(); });

    // Glyph has no setter: the button hands out its own bitmap, and the TBitmap table's Data
    // property loads the bytes straight into it. Grouping is by number here, where a tool button
    // has a plain yes or no.
    RegisterComponentClass<TSpeedButton>("TSpeedButton", "TGraphicControl")
        .Str("Caption", [](TSpeedButton* b, const UnicodeString& v) { b->SetCaption(v); }, [](TSpeedButton* b) { return b->Caption(); })
        .Bool("Flat", [](TSpeedButton* b, bool v) { b->SetFlat(v); })
        .Int("GroupIndex", [](TSpeedButton* b, int v) { b->SetGroupIndex(v); })
        .Bool("Down", [](TSpeedButton* b, bool v) { b->SetDown(v); })
        .Bool("AllowAllUp", [](TSpeedButton* b, bool v) { b->SetAllowAllUp(v); })
        .Object("Glyph", "TBitmap", [](TSpeedButton* b) { return b->Glyph(); });

    registerMenus();
    registerNonVisualClasses();

    ClassInfo& listBox = ClassRegistry::Register("TListBox", "TWinControl", [](TComponent* owner) -> TComponent* { return new TListBox(owner); });
    PublishedProperties<TListBox>(listBox)
        .Int("ItemHeight", [](TListBox*, int) {})
        .Int("ItemIndex", [](TListBox* l, int v) { l->SetItemIndex(v); })
        .Object("Items", "TStrings", [](TListBox* l) { return l->Items(); });

    // ItemHeight is read and dropped, as for the list box, so a form that sets it loads without
    // any effect on the rows. Items hands out the combo box's own list, which the TStrings loader
    // clears and refills.
    ClassInfo& comboBox = ClassRegistry::Register("TComboBox", "TWinControl", [](TComponent* owner) -> TComponent* { return new TComboBox(owner); });
    PublishedProperties<TComboBox>(comboBox)
        .Enum<TComboBoxStyle>("Style", {{"csDropDown", csDropDown}, {"csSimple", csSimple}, {"csDropDownList", csDropDownList},
                                        {"csOwnerDrawFixed", csOwnerDrawFixed}, {"csOwnerDrawVariable", csOwnerDrawVariable}},
                              [](TComboBox* c, TComboBoxStyle v) { c->SetStyle(v); })
        .Str("Text", [](TComboBox* c, const UnicodeString& v) { c->SetText(v); })
        .Int("ItemIndex", [](TComboBox* c, int v) { c->SetItemIndex(v); })
        .Int("ItemHeight", [](TComboBox*, int) {})
        .Int("DropDownCount", [](TComboBox* c, int v) { c->SetDropDownCount(v); })
        .Bool("Sorted", [](TComboBox* c, bool v) { c->SetSorted(v); })
        .Object("Items", "TStrings", [](TComboBox* c) { return c->Items(); })
        .Handler<TNotifyEvent>("OnChange", [](TComboBox* c, const TNotifyEvent& e) { c->OnChange = e; });

    // A rich edit on a form is the source of the report's rich texts that name it.
    RegisterComponentClass<TRichEdit>("TRichEdit", "TWinControl")
        .Object("Lines", "TStrings", [](TRichEdit* r) { return r->Lines(); })
        .Enum<TAlignment>("Alignment", {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}},
                          [](TRichEdit* r, TAlignment v) { r->SetAlignment(v); })
        .Enum<TBorderStyle>("BorderStyle", {{"bsNone", bsNone}, {"bsSingle", bsSingle}}, [](TRichEdit* r, TBorderStyle v) { r->SetBorderStyle(v); });

    // Check boxes and radio buttons each declare Caption and Checked, since the parent they share
    // is the general TWinControl; a change to one has to be repeated in the other.
    RegisterComponentClass<TCheckBox>("TCheckBox", "TWinControl")
        .Str("Caption", [](TCheckBox* c, const UnicodeString& v) { c->SetCaption(v); }, [](TCheckBox* c) { return c->Caption(); })
        .Bool("Checked", [](TCheckBox* c, bool v) { c->SetChecked(v); });
    RegisterComponentClass<TRadioButton>("TRadioButton", "TWinControl")
        .Str("Caption", [](TRadioButton* r, const UnicodeString& v) { r->SetCaption(v); }, [](TRadioButton* r) { return r->Caption(); })
        .Bool("Checked", [](TRadioButton* r, bool v) { r->SetChecked(v); });
}
