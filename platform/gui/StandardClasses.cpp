// Published properties of the platform's standard classes, for form descriptions.
#include "ClassRegistry.h"
#include "ComCtrls.h"
#include "Cursors.h"
#include "DataModule.h"
#include "ExtCtrls.h"
#include "ListView.h"
#include "MaskEdit.h"
#include "MonthCalendar.h"
#include "StdCtrls.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"

#include <QtEndian>

// Maps the names used in form descriptions to values. TPanel, TLabel and TEdit below all take
// their Alignment names from this table, so a change here reaches all three.
const std::vector<std::pair<const char*, TAlignment>> AlignmentNames = {
    {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}};
// Vertical placement names for the Layout property of TLabel. The strings are separate from the
// enumerators, so renaming an enumerator must leave the quoted name alone or existing descriptions
// would no longer match.
const std::vector<std::pair<const char*, TTextLayout>> TextLayoutNames = {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}};
const std::vector<std::pair<const char*, TImeMode>> ImeModeNames = {
    {"imDisable", imDisable}, {"imClose", imClose}, {"imOpen", imOpen}, {"imDontCare", imDontCare},
    {"imSAlpha", imSAlpha}, {"imAlpha", imAlpha}, {"imHira", imHira}, {"imSKata", imSKata},
    {"imKata", imKata}, {"imChinese", imChinese}, {"imSHanguel", imSHanguel}, {"imHanguel", imHanguel}};

namespace {

// Shared by BevelOuter and BevelInner of TPanel, which differ only in the setter that receives the
// value.
const std::vector<std::pair<const char*, TBevelCut>> bevels = {
    {"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}, {"bvSpace", bvSpace}};
// Serves both Cursor and DragCursor of TControl, so the two accept the same names.
const std::vector<std::pair<const char*, TCursor>> cursors = {
    {"crDefault", crDefault}, {"crNone", crNone}, {"crArrow", crArrow}, {"crCross", crCross},
    {"crIBeam", crIBeam}, {"crSizeNESW", crSizeNESW}, {"crSizeNS", crSizeNS}, {"crSizeNWSE", crSizeNWSE},
    {"crSizeWE", crSizeWE}, {"crUpArrow", crUpArrow}, {"crHourGlass", crHourGlass}, {"crDrag", crDrag},
    {"crNoDrop", crNoDrop}, {"crNo", crNo}, {"crHandPoint", crHandPoint}, {"crSizeAll", crSizeAll}};

// A picture in its stored form: the graphic's class name as a length-prefixed text, then its
// bytes (a bitmap's preceded by their 32-bit length); empty without a graphic.
QByteArray pictureData(TPicture* picture)
{
    // The branches below test the graphic's actual class and fill both parts. A picture without a
    // graphic fails every cast, since a cast of null gives null, and ends in the last branch with
    // an empty result, as does a graphic of a class not listed.
    QByteArray name;
    QByteArray body;
    if (auto* bitmap = dynamic_cast<TBitmap*>(picture->Graphic())) {
        name = "TBitmap";
        const QByteArray bytes = bitmap->SaveToBytes();
        // The length goes in front in little-endian order whatever the machine's own order: 1078
        // bytes of bitmap give 36 04 00 00 in hexadecimal. The four bytes must exist before the
        // number is written into them, and the bitmap is appended after them.
        body.resize(4);
        qToLittleEndian<quint32>(quint32(bytes.size()), body.data());
        body += bytes;
    } else if (auto* jpeg = dynamic_cast<TJPEGImage*>(picture->Graphic())) {
        // A JPEG image, like the metafile below, gets no length of its own; its bytes simply run
        // to the end of the data.
        name = "TJPEGImage";
        body = jpeg->SaveToBytes();
    } else if (auto* metafile = dynamic_cast<TMetafile*>(picture->Graphic())) {
        name = "TMetafile";
        body = metafile->Bytes();
    } else {
        return QByteArray();
    }
    // The name's length takes one byte, which is enough for the three names above: TBitmap gives
    // 7, TJPEGImage 10. A bitmap of 100 bytes is stored in 1 + 7 + 4 + 100 = 112 bytes.
    return char(name.size()) + name + body;
}

// Registers the classes that serve as values of object properties, such as a control's Font or a
// shape's Pen. Each entry here has a getter beside its setter, so these values can be read back as
// well as set. The class names given here are the ones registerControls repeats in its Object
// entries, so the two spellings must stay equal.
void registerGraphicsObjects()
{
    // Style is a set, so its setter receives the chosen flags together as one TFontStyles value,
    // while Charset and Pitch take a single value from their tables. In an Enum entry the getter
    // follows a bool argument, so an entry with a getter has to spell that argument out even when
    // it is false.
    RegisterPropertyClass<TFont>("TFont")
        .Str("Name", [](TFont* f, const UnicodeString& v) { f->SetName(v); }, [](TFont* f) { return f->Name(); })
        .Int("Height", [](TFont* f, int v) { f->SetHeight(v); }, [](TFont* f) { return f->Height(); })
        .Int("Size", [](TFont* f, int v) { f->SetSize(v); }, [](TFont* f) { return f->Size(); })
        .Color("Color", [](TFont* f, TColor v) { f->SetColor(v); }, [](TFont* f) { return f->Color(); })
        .Set<TFontStyle>("Style", {{"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}},
                         [](TFont* f, TFontStyles v) { f->SetStyle(v); }, [](TFont* f) { return f->Style(); })
        .Enum<TFontCharset>("Charset", {{"ANSI_CHARSET", ANSI_CHARSET}, {"DEFAULT_CHARSET", DEFAULT_CHARSET}, {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET}},
                            [](TFont* f, TFontCharset v) { f->SetCharset(v); }, true, [](TFont* f) { return f->Charset(); })
        .Enum<TFontPitch>("Pitch", {{"fpDefault", fpDefault}, {"fpVariable", fpVariable}, {"fpFixed", fpFixed}},
                          [](TFont* f, TFontPitch v) { f->SetPitch(v); }, false, [](TFont* f) { return f->Pitch(); });
    RegisterPropertyClass<TPen>("TPen")
        .Color("Color", [](TPen* p, TColor v) { p->SetColor(v); }, [](TPen* p) { return p->Color(); })
        .Int("Width", [](TPen* p, int v) { p->SetWidth(v); }, [](TPen* p) { return p->Width(); })
        .Enum<TPenStyle>("Style", {{"psSolid", psSolid}, {"psDash", psDash}, {"psDot", psDot}, {"psDashDot", psDashDot},
                                   {"psDashDotDot", psDashDotDot}, {"psClear", psClear}, {"psInsideFrame", psInsideFrame}},
                         [](TPen* p, TPenStyle v) { p->SetStyle(v); }, false, [](TPen* p) { return p->Style(); })
        .Enum<TPenMode>("Mode", {{"pmCopy", pmCopy}, {"pmNot", pmNot}, {"pmXor", pmXor}, {"pmNotXor", pmNotXor}},
                        [](TPen* p, TPenMode v) { p->SetMode(v); }, false, [](TPen* p) { return p->Mode(); });
    // The table names two styles, solid and clear; a further brush style needs its own pair here
    // before a description can use its name.
    RegisterPropertyClass<TBrush>("TBrush")
        .Color("Color", [](TBrush* b, TColor v) { b->SetColor(v); }, [](TBrush* b) { return b->Color(); })
        .Enum<TBrushStyle>("Style", {{"bsSolid", bsSolid}, {"bsClear", bsClear}}, [](TBrush* b, TBrushStyle v) { b->SetStyle(v); }, false,
                           [](TBrush* b) { return b->Style(); });
    // The whole picture travels as one block of bytes: LoadFromData takes it in and pictureData
    // produces it. A change to the layout on one side has to be matched on the other, or stored
    // pictures can no longer be read back.
    RegisterPropertyClass<TPicture>("TPicture").Binary("Data", [](TPicture* p, const QByteArray& v) { p->LoadFromData(v); },
                                                       pictureData);
}

// Registers the control classes with their parents ahead of them. Each class lists what it adds
// and names its parent, so TPanel has no entry for Left: that one sits on TControl, reached
// through TCustomControl and TWinControl. Entries with a second lambda can also be read; those
// with one can only be set.
void registerControls()
{
    // The root of the chain: it names no parent and publishes nothing itself.
    ClassRegistry::Register("TComponent", QString(), nullptr);
    ClassInfo& control = ClassRegistry::Register("TControl", "TComponent", nullptr);
    // The builder adds to the record Register returned, so the chained calls need no result to be
    // kept. Left, Top, Width and Height are separate entries with their own setters, so a
    // description may give any of them alone. The events are plain fields of TControl, which is
    // why a pointer to the member is enough for HandlerField where other entries need lambdas.
    PublishedProperties<TControl>(control)
        .Int("Tag", [](TControl* c, int v) { c->SetTag(v); }, [](TControl* c) { return c->Tag(); })
        .Int("Left", [](TControl* c, int v) { c->SetLeft(v); }, [](TControl* c) { return c->Left(); })
        .Int("Top", [](TControl* c, int v) { c->SetTop(v); }, [](TControl* c) { return c->Top(); })
        .Int("Width", [](TControl* c, int v) { c->SetWidth(v); }, [](TControl* c) { return c->Width(); })
        .Int("Height", [](TControl* c, int v) { c->SetHeight(v); }, [](TControl* c) { return c->Height(); })
        .Bool("Visible", [](TControl* c, bool v) { c->SetVisible(v); }, [](TControl* c) { return c->Visible(); })
        .Bool("Enabled", [](TControl* c, bool v) { c->SetEnabled(v); }, [](TControl* c) { return c->Enabled(); })
        .Color("Color", [](TControl* c, TColor v) { c->SetColor(v); }, [](TControl* c) { return c->Color(); })
        .Bool("ParentColor", [](TControl* c, bool v) { c->SetParentColor(v); }, [](TControl* c) { return c->ParentColor(); })
        .Object("Font", "TFont", [](TControl* c) { return c->Font(); },
                [](TControl* c, TObject* v) {
                    // The control keeps its own TFont and takes over the given font's values, so
                    // the pointer passed in is not stored. A null object or one of another class
                    // fails the cast and leaves the font as it was.
                    if (auto* font = dynamic_cast<TFont*>(v))
                        c->Font()->Assign(font);
                })
        .Bool("ParentFont", [](TControl* c, bool v) { c->SetParentFont(v); }, [](TControl* c) { return c->ParentFont(); })
        .Enum<TCursor>("Cursor", cursors, [](TControl* c, TCursor v) { c->SetCursor(v); }, true, [](TControl* c) { return c->Cursor(); })
        .Str("Hint", [](TControl* c, const UnicodeString& v) { c->SetHint(v); }, [](TControl* c) { return c->Hint(); })
        .Bool("ShowHint", [](TControl* c, bool v) { c->SetShowHint(v); }, [](TControl* c) { return c->ShowHint(); })
        .Bool("ParentShowHint", [](TControl* c, bool v) { c->SetParentShowHint(v); }, [](TControl* c) { return c->ParentShowHint(); })
        .HandlerField<TNotifyEvent>("OnClick", &TControl::OnClick)
        .HandlerField<TNotifyEvent>("OnDblClick", &TControl::OnDblClick)
        .HandlerField<TNotifyEvent>("OnMouseEnter", &TControl::OnMouseEnter)
        .HandlerField<TNotifyEvent>("OnMouseLeave", &TControl::OnMouseLeave)
        .HandlerField<TMouseEvent>("OnMouseDown", &TControl::OnMouseDown)
        .HandlerField<TMouseMoveEvent>("OnMouseMove", &TControl::OnMouseMove)
        .HandlerField<TMouseEvent>("OnMouseUp", &TControl::OnMouseUp)
        .HandlerField<TMouseWheelEvent>("OnMouseWheel", &TControl::OnMouseWheel)
        .HandlerField<TMouseWheelUpDownEvent>("OnMouseWheelDown", &TControl::OnMouseWheelDown)
        .HandlerField<TMouseWheelUpDownEvent>("OnMouseWheelUp", &TControl::OnMouseWheelUp)
        .HandlerField<TContextPopupEvent>("OnContextPopup", &TControl::OnContextPopup)
        .Enum<TCursor>("DragCursor", cursors, [](TControl* c, TCursor v) { c->SetDragCursor(v); }, true, [](TControl* c) { return c->DragCursor(); })
        .HandlerField<TDragOverEvent>("OnDragOver", &TControl::OnDragOver)
        .HandlerField<TEndDragEvent>("OnEndDrag", &TControl::OnEndDrag);

    // Focus and keyboard entries start at this level. TLabel, TShape and TImage descend from
    // TGraphicControl, which hangs directly under TControl, so they have no TabStop, TabOrder or
    // key events.
    PublishedProperties<TWinControl>(ClassRegistry::Register("TWinControl", "TControl", nullptr))
        .Bool("TabStop", [](TWinControl* c, bool v) { c->SetTabStop(v); }, [](TWinControl* c) { return c->TabStop(); })
        .Int("TabOrder", [](TWinControl* c, int v) { c->SetTabOrder(v); }, [](TWinControl* c) { return c->TabOrder(); })
        .HandlerField<TNotifyEvent>("OnEnter", &TWinControl::OnEnter)
        .HandlerField<TNotifyEvent>("OnExit", &TWinControl::OnExit)
        .HandlerField<TKeyEvent>("OnKeyDown", &TWinControl::OnKeyDown)
        .HandlerField<TKeyPressEvent>("OnKeyPress", &TWinControl::OnKeyPress);
    // This class and TGraphicControl add no properties. They are registered because the classes
    // further down name them as parents, and without them the chain from TPanel or TLabel up to
    // TControl would have a gap.
    ClassRegistry::Register("TCustomControl", "TWinControl", nullptr);
    ClassRegistry::Register("TGraphicControl", "TControl", nullptr);

    // Caption is the one property of the form itself with a getter; the others are set only. The
    // Ignored entries make their names known without a setter, so a value given for them changes
    // nothing on the form. The events go through Handler with a lambda that assigns the field, so
    // this registration provides no way to read them back.
    PublishedProperties<TForm>(ClassRegistry::Register("TForm", "TWinControl", nullptr))
        .Str("Caption", [](TForm* f, const UnicodeString& v) { f->SetCaption(v); }, [](TForm* f) { return f->Caption(); })
        .Int("ClientWidth", [](TForm* f, int v) { f->SetClientWidth(v); })
        .Int("ClientHeight", [](TForm* f, int v) { f->SetClientHeight(v); })
        .Enum<TPosition>("Position", {{"poDesigned", poDesigned}, {"poDefault", poDefault}, {"poDefaultPosOnly", poDefaultPosOnly},
                                      {"poDefaultSizeOnly", poDefaultSizeOnly}, {"poScreenCenter", poScreenCenter},
                                      {"poDesktopCenter", poDesktopCenter}, {"poMainFormCenter", poMainFormCenter},
                                      {"poOwnerFormCenter", poOwnerFormCenter}},
                         [](TForm* f, TPosition v) { f->SetPosition(v); })
        .Enum<TFormBorderStyle>("BorderStyle", {{"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable},
                                                {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}},
                                [](TForm* f, TFormBorderStyle v) { f->SetBorderStyle(v); })
        .Enum<TFormStyle>("FormStyle", {{"fsNormal", fsNormal}, {"fsMDIChild", fsMDIChild}, {"fsMDIForm", fsMDIForm}, {"fsStayOnTop", fsStayOnTop}},
                          [](TForm* f, TFormStyle v) { f->SetFormStyle(v); })
        .Bool("KeyPreview", [](TForm* f, bool v) { f->SetKeyPreview(v); })
        .Set<TBorderIcon>("BorderIcons", {{"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize}, {"biMaximize", biMaximize}, {"biHelp", biHelp}},
                          [](TForm* f, TBorderIcons v) { f->SetBorderIcons(v); })
        .Enum<TWindowState>("WindowState", {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}},
                            [](TForm* f, TWindowState v) { f->SetWindowState(v); })
        .Ignored("PixelsPerInch")
        .Ignored("TextHeight")
        .Ignored("OldCreateOrder")
        .Handler<TNotifyEvent>("OnCreate", [](TForm* f, const TNotifyEvent& e) { f->OnCreate = e; })
        .Handler<TNotifyEvent>("OnShow", [](TForm* f, const TNotifyEvent& e) { f->OnShow = e; })
        .Handler<TNotifyEvent>("OnHide", [](TForm* f, const TNotifyEvent& e) { f->OnHide = e; })
        .Handler<TCloseQueryEvent>("OnCloseQuery", [](TForm* f, const TCloseQueryEvent& e) { f->OnCloseQuery = e; })
        .Handler<TCloseEvent>("OnClose", [](TForm* f, const TCloseEvent& e) { f->OnClose = e; })
        .Handler<TNotifyEvent>("OnActivate", [](TForm* f, const TNotifyEvent& e) { f->OnActivate = e; });

    // From here on the classes go through RegisterComponentClass, which gets the C++ type along
    // with the class and parent names. The bevels and widths are separate entries, each passed on
    // to the panel by its own setter.
    RegisterComponentClass<TPanel>("TPanel", "TCustomControl")
        .Str("Caption", [](TPanel* p, const UnicodeString& v) { p->SetCaption(v); }, [](TPanel* p) { return p->Caption(); })
        .Enum<TAlignment>("Alignment", AlignmentNames, [](TPanel* p, TAlignment v) { p->SetAlignment(v); })
        .Enum<TBevelCut>("BevelOuter", bevels, [](TPanel* p, TBevelCut v) { p->SetBevelOuter(v); })
        .Enum<TBevelCut>("BevelInner", bevels, [](TPanel* p, TBevelCut v) { p->SetBevelInner(v); })
        .Int("BevelWidth", [](TPanel* p, int v) { p->SetBevelWidth(v); })
        .Int("BorderWidth", [](TPanel* p, int v) { p->SetBorderWidth(v); });
    // Caption, AutoSize and Transparent can be read back; Alignment and Layout have a setter only.
    RegisterComponentClass<TLabel>("TLabel", "TGraphicControl")
        .Str("Caption", [](TLabel* l, const UnicodeString& v) { l->SetCaption(v); }, [](TLabel* l) { return l->Caption(); })
        .Enum<TAlignment>("Alignment", AlignmentNames, [](TLabel* l, TAlignment v) { l->SetAlignment(v); })
        .Enum<TTextLayout>("Layout", TextLayoutNames, [](TLabel* l, TTextLayout v) { l->SetLayout(v); })
        .Bool("AutoSize", [](TLabel* l, bool v) { l->SetAutoSize(v); }, [](TLabel* l) { return l->AutoSize(); })
        .Bool("Transparent", [](TLabel* l, bool v) { l->SetTransparent(v); }, [](TLabel* l) { return l->Transparent(); });
    // Pen and Brush have no setter, unlike Font on TControl: the getter hands out the shape's own
    // object, and the properties registered for TPen and TBrush are then applied to it in place.
    // Setting the pen's Width thus ends in SetWidth on the object that Pen() returns.
    RegisterComponentClass<TShape>("TShape", "TGraphicControl")
        .Enum<TShapeType>("Shape", {{"stRectangle", stRectangle}, {"stSquare", stSquare}, {"stRoundRect", stRoundRect},
                                    {"stRoundSquare", stRoundSquare}, {"stEllipse", stEllipse}, {"stCircle", stCircle}},
                          [](TShape* s, TShapeType v) { s->SetShape(v); })
        .Object("Pen", "TPen", [](TShape* s) { return s->Pen(); })
        .Object("Brush", "TBrush", [](TShape* s) { return s->Brush(); });
    // The picture is filled in place as well: Picture() supplies the object, and its Data property
    // passes the stored bytes to LoadFromData. The three flags that govern how it is drawn are
    // independent entries.
    RegisterComponentClass<TImage>("TImage", "TGraphicControl")
        .Object("Picture", "TPicture", [](TImage* i) { return i->Picture(); })
        .Bool("Stretch", [](TImage* i, bool v) { i->SetStretch(v); })
        .Bool("Center", [](TImage* i, bool v) { i->SetCenter(v); })
        .Bool("Proportional", [](TImage* i, bool v) { i->SetProportional(v); });
    // Text is the only entry with a getter. The border style table is written out here with two
    // names, since the form's longer list belongs to a different type, TFormBorderStyle.
    RegisterComponentClass<TEdit>("TEdit", "TWinControl")
        .Str("Text", [](TEdit* e, const UnicodeString& v) { e->SetText(v); }, [](TEdit* e) { return e->Text(); })
        .Enum<TAlignment>("Alignment", AlignmentNames, [](TEdit* e, TAlignment v) { e->SetAlignment(v); })
        .Enum<TBorderStyle>("BorderStyle", {{"bsNone", bsNone}, {"bsSingle", bsSingle}}, [](TEdit* e, TBorderStyle v) { e->SetBorderStyle(v); })
        .Bool("AutoSize", [](TEdit* e, bool v) { e->SetAutoSize(v); })
        .Enum<TImeMode>("ImeMode", ImeModeNames, [](TEdit* e, TImeMode v) { e->SetImeMode(v); })
        .Int("MaxLength", [](TEdit* e, int v) { e->SetMaxLength(v); })
        .Bool("ReadOnly", [](TEdit* e, bool v) { e->SetReadOnly(v); })
        .Bool("NumbersOnly", [](TEdit* e, bool v) { e->SetNumbersOnly(v); })
        .Handler<TNotifyEvent>("OnChange", [](TEdit* e, const TNotifyEvent& v) { e->OnChange = v; });
    // ModalResult passes true after its setter, as Cursor, DragCursor and the font's Charset do,
    // where the entries for Pitch and the pen and brush styles pass false. Keep that argument when
    // extending the table.
    RegisterComponentClass<TButton>("TButton", "TWinControl")
        .Str("Caption", [](TButton* b, const UnicodeString& v) { b->SetCaption(v); }, [](TButton* b) { return b->Caption(); })
        .Bool("Default", [](TButton* b, bool v) { b->SetDefault(v); })
        .Bool("Cancel", [](TButton* b, bool v) { b->SetCancel(v); })
        .Enum<TModalResult>("ModalResult",
                            {{"mrNone", mrNone}, {"mrOk", mrOk}, {"mrCancel", mrCancel}, {"mrAbort", mrAbort},
                             {"mrRetry", mrRetry}, {"mrIgnore", mrIgnore}, {"mrYes", mrYes}, {"mrNo", mrNo}},
                            [](TButton* b, TModalResult v) { b->SetModalResult(v); }, true);
    // All three values are set only. Min and Max have their own setters, so a description that
    // gives one of them leaves the other as it stands.
    RegisterComponentClass<TProgressBar>("TProgressBar", "TWinControl")
        .Int("Min", [](TProgressBar* p, int v) { p->SetMin(v); })
        .Int("Max", [](TProgressBar* p, int v) { p->SetMax(v); })
        .Int("Position", [](TProgressBar* p, int v) { p->SetPosition(v); });
}

} // namespace

// Fills the class registry on the first call and returns at once on later ones, so callers need
// not know whether it has already run.
void RegisterStandardClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so that a call made from within one of the functions below would
    // return instead of registering everything twice.
    done = true;
    // The value classes come first, then the controls that refer to them by name. The remaining
    // functions follow registerControls, so base classes such as TWinControl are already
    // registered when they run.
    registerGraphicsObjects();
    registerControls();
    RegisterButtonAndMenuClasses();
    RegisterLayoutClasses();
    RegisterDataModuleClass();
    RegisterMaskEditAndFontDialogClasses();
    RegisterMonthCalendarClass();
    RegisterListViewClasses();
}
