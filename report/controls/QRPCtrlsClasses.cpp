/*
 * Makes the extended report controls and bands known to the component registry, so that forms can
 * refer to them and their properties by name. The single public function registers a class under
 * its own name and its parent's, then chains one entry per property, pairing the property's name
 * with lambdas or a member pointer that reach the object. Enumerated properties go through the
 * name tables at the top, which turn an enumerator into its spelling and back. Two templates add
 * the property groups that several classes share. The tables are built during static
 * initialisation, so the registration function has to run after that, not from another file's
 * static initialiser.
 */
#include "report/controls/QRControlClasses.h"

#include "report/controls/QRGrImgCtrl.h"
#include "report/controls/QRPBands.h"
#include "report/controls/QRPCheckBox.h"
#include "report/controls/QRPCtrls.h"
#include "report/controls/QRPGrid.h"
#include "report/controls/QRPRotated.h"
#include "report/expr/QRDataSet.h"

#include "platform/gui/ClassRegistry.h"

namespace {

// The strings in these tables are the spellings a form uses for the values, so renaming one makes
// forms written with the old spelling unreadable for that property. Each row holds both the name
// and the enumerator, so nothing here depends on the enumerators' numeric values.
const std::vector<std::pair<const char*, THorizAlignment>> horizAlignments = {
    {"haNone", haNone}, {"haLeft", haLeft}, {"haCenter", haCenter}, {"haRight", haRight}};
// Kept apart from the horizontal table because the two alignments are different types with
// different prefixes: "vaCenter" has a row here, while the horizontal property knows only
// "haCenter".
const std::vector<std::pair<const char*, TVertAlignment>> vertAlignments = {
    {"vaNone", vaNone}, {"vaTop", vaTop}, {"vaCenter", vaCenter}, {"vaBottom", vaBottom}};

// Used once, for TQRPCheckBox. TQRPExprCheckbox names that class as its parent and registers no
// CheckmarkType of its own.
const std::vector<std::pair<const char*, TQRPCheckmarkType>> checkmarkTypes = {
    {"cmCross", cmCross}, {"cmHook", cmHook}, {"cmGlyph", cmGlyph}};

// Holds a row for each of the twelve TQRPShapeType kinds. The compiler does not compare the table
// with the enum, so a kind added to the enum needs its row added here by hand, or its name cannot
// be matched.
const std::vector<std::pair<const char*, TQRPShapeType>> pShapeTypes = {
    {"qrpsRectangle", qrpsRectangle},       {"qrpsCircle", qrpsCircle},       {"qrpsVertLine", qrpsVertLine},
    {"qrpsHorLine", qrpsHorLine},           {"qrpsTopAndBottom", qrpsTopAndBottom},
    {"qrpsRightAndLeft", qrpsRightAndLeft}, {"qrpsDownLine", qrpsDownLine},   {"qrpsUpLine", qrpsUpLine},
    {"qrpsTriangle1", qrpsTriangle1},       {"qrpsTriangle2", qrpsTriangle2}, {"qrpsTriangle3", qrpsTriangle3},
    {"qrpsTriangle4", qrpsTriangle4}};

// For TQRPDFShape, which uses TQRShapeType and the "qrs" prefix. These names are not
// interchangeable with the "qrps" ones above: "qrsRoundRect" has no counterpart there, and
// "qrpsTriangle1" has none here.
const std::vector<std::pair<const char*, TQRShapeType>> pdfShapeTypes = {
    {"qrsRectangle", qrsRectangle},       {"qrsCircle", qrsCircle},
    {"qrsVertLine", qrsVertLine},         {"qrsHorLine", qrsHorLine},
    {"qrsTopAndBottom", qrsTopAndBottom}, {"qrsRightAndLeft", qrsRightAndLeft},
    {"qrsRoundRect", qrsRoundRect},       {"qrsLeftDiagonal", qrsLeftDiagonal},
    {"qrsRightDiagonal", qrsRightDiagonal}};

// Shared by both classes that go through fitting, so a mode added here becomes available to the
// two of them at once.
const std::vector<std::pair<const char*, TFitMode>> fitModes = {
    {"fmProportional", fmProportional}, {"fmKeepWidth", fmKeepWidth}, {"fmKeepHeight", fmKeepHeight},
    {"fmInsideProp", fmInsideProp}};

// Serves the LinkType property of TQRHTMLLabel, which is bound straight to the data member and not
// to a setter.
const std::vector<std::pair<const char*, TLinkDef>> linkTypes = {
    {"ldHTTPJump", ldHTTPJump}, {"ldNameJump", ldNameJump}, {"ldNameLabel", ldNameLabel}};

// The picture settings both fitted picture controls publish.
template <class C>
void fitting(PublishedProperties<C>& props)
{
    // The lambdas are compiled for the concrete class C, so C must offer these setters and getters
    // under exactly these names; no common base is required. The word template before Enum is
    // needed because the type of the chain depends on C, and without it the compiler would read
    // the following angle bracket as a less-than sign.
    props.Bool("Center", [](C* c, bool v) { c->SetCenter(v); }, [](C* c) { return c->Center(); })
        .Bool("Stretch", [](C* c, bool v) { c->SetStretch(v); }, [](C* c) { return c->Stretch(); })
        .Bool("ClipImage", [](C* c, bool v) { c->SetClipImage(v); }, [](C* c) { return c->ClipImage(); })
        .template Enum<TFitMode>("FitMode", fitModes, [](C* c, TFitMode v) { c->SetFitMode(v); }, false,
                        [](C* c) { return c->FitMode(); });
}

// The band-following pair every extended control publishes; always written with the form.
template <class C>
void following(PublishedProperties<C>& props)
{
    // Works for a class that has these four accessors, as those derived from TQRBandFollowing do.
    // The parameter is a non-const reference and the function returns nothing, so callers keep the
    // registration in a named variable and make this the outermost call, after the class's own
    // properties.
    props.Bool("FixBottomPosition", [](C* c, bool v) { c->SetFixBottomPosition(v); }, [](C* c) { return c->FixBottomPosition(); })
        .Bool("StretchHeightWithBand", [](C* c, bool v) { c->SetStretchHeightWithBand(v); },
              [](C* c) { return c->StretchHeightWithBand(); });
}

} // namespace

// Registers the classes one after another. The second string of a registration names the parent
// class, so it has to stay in step with the C++ base when a control's ancestry changes. A new
// control needs its own block here and, if it follows its band, a call to following.
void RegisterExtendedControlClasses()
{
    auto text = RegisterComponentClass<TQRPDBText>("TQRPDBText", "TQRDBText");
    // The inner chain runs first, so the four own switches are registered before the
    // band-following pair. LastValue and LastPage are left out on purpose of the form: they are
    // state gathered while printing and have no setter. ReprintOnNewGroup is published although
    // printing ignores it, so forms that carry it keep their value.
    following(text.Bool("SuppressRepeatedValues", [](TQRPDBText* t, bool v) { t->SetSuppressRepeatedValues(v); },
                        [](TQRPDBText* t) { return t->SuppressRepeatedValues(); })
                  .Bool("ReprintOnNewPage", [](TQRPDBText* t, bool v) { t->SetReprintOnNewPage(v); },
                        [](TQRPDBText* t) { return t->ReprintOnNewPage(); })
                  .Bool("ReprintOnNewGroup", [](TQRPDBText* t, bool v) { t->SetReprintOnNewGroup(v); },
                        [](TQRPDBText* t) { return t->ReprintOnNewGroup(); })
                  .Bool("BlankIfZero", [](TQRPDBText* t, bool v) { t->SetBlankIfZero(v); },
                        [](TQRPDBText* t) { return t->BlankIfZero(); }));
    auto image = RegisterComponentClass<TQRPDBImage>("TQRPDBImage", "TQRDBImage");
    // The handle goes in as it is, because the class has no setting of its own beyond the pair.
    // Whether a blob or a named file is printed depends on the field, not on a property.
    following(image);
    auto memo = RegisterComponentClass<TQRPMemo>("TQRPMemo", "TQRMemo");
    following(memo);
    // Mind the spelling: the class has a small t in "Richtext", its parent a capital one in
    // "RichText". Both strings follow the C++ names.
    auto richText = RegisterComponentClass<TQRPRichtext>("TQRPRichtext", "TQRRichText");
    following(richText);
    auto shape = RegisterComponentClass<TQRPShape>("TQRPShape", "TQRShape");
    // The published name is Shape, but the value goes to VORShape. For a form holding
    // qrpsTriangle2, the table gives the enumerator and the lambda calls
    // SetVORShape(qrpsTriangle2), which repaints if the kind changed; the getter supplies the
    // enumerator for the way back.
    following(shape.Enum<TQRPShapeType>("Shape", pShapeTypes, [](TQRPShape* s, TQRPShapeType v) { s->SetVORShape(v); },
                                       false, [](TQRPShape* s) { return s->VORShape(); }));
    auto label = RegisterComponentClass<TQRPLabel>("TQRPLabel", "TQRLabel");
    following(label.Int("Degree", [](TQRPLabel* l, int v) { l->SetDegree(v); }, [](TQRPLabel* l) { return l->Degree(); }));
    auto expr = RegisterComponentClass<TQRPExpr>("TQRPExpr", "TQRExpr");
    // Degree is registered again here because TQRPExpr has TQRExpr as its parent, not TQRPLabel,
    // so nothing published for the label reaches it.
    following(expr.Int("Degree", [](TQRPExpr* e, int v) { e->SetDegree(v); }, [](TQRPExpr* e) { return e->Degree(); }));
    // Cells are not stored; the header colours are, through the cells' brushes.
    auto grid = RegisterComponentClass<TQRPGrid>("TQRPGrid", "TQRPrintable");
    // Object entries such as ColumnSizes, Brush and Pen have a getter and no setter: the grid
    // hands out the object it already holds. XLColumn and the events are bound by member pointer,
    // so storing them runs no grid code; a member that later needs a side effect must move to the
    // setter form. OnDrawCell, OnPaintCell and OnPrintImage share one handler type, while
    // OnDrawLine is declared with another.
    following(grid.Enum<THorizAlignment>("CellHorizAlignment", horizAlignments,
                                         [](TQRPGrid* g, THorizAlignment v) { g->SetCellHorizAlignment(v); }, false,
                                         [](TQRPGrid* g) { return g->CellHorizAlignment(); })
                  .Enum<TVertAlignment>("CellVertAlignment", vertAlignments,
                                        [](TQRPGrid* g, TVertAlignment v) { g->SetCellVertAlignment(v); }, false,
                                        [](TQRPGrid* g) { return g->CellVertAlignment(); })
                  .Int("Columns", [](TQRPGrid* g, int v) { g->SetColumns(v); }, [](TQRPGrid* g) { return g->Columns(); })
                  .Object("ColumnSizes", "TStrings", [](TQRPGrid* g) { return g->ColumnSizes(); })
                  .Int("Rows", [](TQRPGrid* g, int v) { g->SetRows(v); }, [](TQRPGrid* g) { return g->Rows(); })
                  .Object("RowSizes", "TStrings", [](TQRPGrid* g) { return g->RowSizes(); })
                  .Bool("DrawFirstRowLine", [](TQRPGrid* g, bool v) { g->SetDrawFirstRowLine(v); },
                        [](TQRPGrid* g) { return g->DrawFirstRowLine(); })
                  .Color("FirstRowColor", [](TQRPGrid* g, TColor v) { g->SetFirstRowColor(v); },
                         [](TQRPGrid* g) { return g->FirstRowColor(); })
                  .Color("FirstColumnColor", [](TQRPGrid* g, TColor v) { g->SetFirstColumnColor(v); },
                         [](TQRPGrid* g) { return g->FirstColumnColor(); })
                  .Color("FirstCellColor", [](TQRPGrid* g, TColor v) { g->SetFirstCellColor(v); },
                         [](TQRPGrid* g) { return g->FirstCellColor(); })
                  .Bool("FirstColumnJoined", [](TQRPGrid* g, bool v) { g->SetFirstColumnJoined(v); },
                        [](TQRPGrid* g) { return g->FirstColumnJoined(); })
                  .Bool("FirstRowJoined", [](TQRPGrid* g, bool v) { g->SetFirstRowJoined(v); },
                        [](TQRPGrid* g) { return g->FirstRowJoined(); })
                  .Object("Brush", "TBrush", [](TQRPGrid* g) { return g->Brush(); })
                  .Object("Pen", "TPen", [](TQRPGrid* g) { return g->Pen(); })
                  .IntField("XLColumn", &TQRPGrid::XLColumn)
                  .HandlerField<TCPEventHandler>("OnDrawCell", &TQRPGrid::OnDrawCell)
                  .HandlerField<TCPEventHandler>("OnPaintCell", &TQRPGrid::OnPaintCell)
                  .HandlerField<TCPEventHandler>("OnPrintImage", &TQRPGrid::OnPrintImage)
                  .HandlerField<TDLEventHandler>("OnDrawLine", &TQRPGrid::OnDrawLine));
    auto check = RegisterComponentClass<TQRPCheckBox>("TQRPCheckBox", "TQRPrintable");
    following(check.Object("GlyphChecked", "TPicture", [](TQRPCheckBox* c) { return c->GlyphChecked(); })
                  .Object("GlyphUnchecked", "TPicture", [](TQRPCheckBox* c) { return c->GlyphUnchecked(); })
                  .Enum<TQRPCheckmarkType>("CheckmarkType", checkmarkTypes,
                                           [](TQRPCheckBox* c, TQRPCheckmarkType v) { c->SetCheckmarkType(v); }, false,
                                           [](TQRPCheckBox* c) { return c->CheckmarkType(); })
                  .Int("CheckmarkDistance", [](TQRPCheckBox* c, int v) { c->SetCheckmarkDistance(v); },
                       [](TQRPCheckBox* c) { return c->CheckmarkDistance(); })
                  .Bool("Checked", [](TQRPCheckBox* c, bool v) { c->SetChecked(v); }, [](TQRPCheckBox* c) { return c->Checked(); })
                  .Object("Brush", "TBrush", [](TQRPCheckBox* c) { return c->Brush(); })
                  .Object("Pen", "TPen", [](TQRPCheckBox* c) { return c->Pen(); })
                  .Bool("Ctl3D", [](TQRPCheckBox* c, bool v) { c->SetCtl3D(v); }, [](TQRPCheckBox* c) { return c->Ctl3D(); }));
    // Adds only Expression; the glyphs, mark type and band-following pair are registered for its
    // parent just above.
    RegisterComponentClass<TQRPExprCheckbox>("TQRPExprCheckbox", "TQRPCheckBox")
        .Str("Expression", [](TQRPExprCheckbox* c, const UnicodeString& v) { c->SetExpression(v); },
             [](TQRPExprCheckbox* c) { return c->Expression(); });
    // The extended bands keep the user's before-print handler in a field of their own: the
    // inherited event stays bound to the band's expression test, which calls the handler.
    RegisterComponentClass<TQRPBand>("TQRPBand", "TQRBand")
        .Handler<TQRBandBeforePrintEvent>("BeforePrint", [](TQRPBand* b, const TQRBandBeforePrintEvent& e) { b->SetBeforePrint(e); },
                                          [](TQRPBand* b) { return b->UserBeforePrint(); })
        .Bool("AlwaysUseSpace", [](TQRPBand* b, bool v) { b->SetAlwaysUseSpace(v); }, [](TQRPBand* b) { return b->AlwaysUseSpace(); })
        .Str("Expression", [](TQRPBand* b, const UnicodeString& v) { b->SetExpression(v); }, [](TQRPBand* b) { return b->Expression(); })
        .BoolField("NotOnFirstPage", &TQRPBand::NotOnFirstPage)
        .BoolField("NotOnLastPage", &TQRPBand::NotOnLastPage);
    // BeforePrint follows the same rule as in TQRPBand: the getter returns UserBeforePrint, so a
    // form gets the user's handler and not the internal expression test. PagePrints is published
    // here, whereas AlwaysUseSpace belongs to TQRPBand alone.
    RegisterComponentClass<TQRPChildBand>("TQRPChildBand", "TQRChildBand")
        .Handler<TQRBandBeforePrintEvent>("BeforePrint",
                                          [](TQRPChildBand* b, const TQRBandBeforePrintEvent& e) { b->SetBeforePrint(e); },
                                          [](TQRPChildBand* b) { return b->UserBeforePrint(); })
        .Int("PagePrints", [](TQRPChildBand* b, int v) { b->SetPagePrints(v); }, [](TQRPChildBand* b) { return b->PagePrints(); })
        .Str("Expression", [](TQRPChildBand* b, const UnicodeString& v) { b->SetExpression(v); },
             [](TQRPChildBand* b) { return b->Expression(); })
        .BoolField("NotOnFirstPage", &TQRPChildBand::NotOnFirstPage)
        .BoolField("NotOnLastPage", &TQRPChildBand::NotOnLastPage);

    RegisterComponentClass<TQRHRule>("TQRHRule", "TQRPrintable")
        .Object("Pen", "TPen", [](TQRHRule* r) { return r->Pen(); })
        .Object("Brush", "TBrush", [](TQRHRule* r) { return r->Brush(); })
        .IntField("VertAdjust", &TQRHRule::VertAdjust);
    RegisterComponentClass<TQRPDFShape>("TQRPDFShape", "TQRPrintable")
        .Enum<TQRShapeType>("ShapeType", pdfShapeTypes, [](TQRPDFShape* s, TQRShapeType v) { s->SetShapeType(v); },
                            false, [](TQRPDFShape* s) { return s->ShapeType(); })
        .Object("Pen", "TPen", [](TQRPDFShape* s) { return s->Pen(); })
        .Object("Brush", "TBrush", [](TQRPDFShape* s) { return s->Brush(); })
        .IntField("VertAdjust", &TQRPDFShape::VertAdjust);
    auto grImage = RegisterComponentClass<TQRGrImage>("TQRGrImage", "TQRPrintable");
    fitting(grImage.Bool("AutoSize", [](TQRGrImage* i, bool v) { i->SetAutoSize(v); }, [](TQRGrImage* i) { return i->AutoSize(); })
                .Object("Picture", "TPicture", [](TQRGrImage* i) { return i->Picture(); }));
    auto grDBImage = RegisterComponentClass<TQRGrDBImage>("TQRGrDBImage", "TQRPrintable");
    // DataSet is a Reference, with a setter taking a pointer to another component, unlike the
    // Picture of TQRGrImage, which is an object reached through the control.
    fitting(grDBImage.Str("DataField", [](TQRGrDBImage* i, const UnicodeString& v) { i->SetDataField(v); },
                          [](TQRGrDBImage* i) { return i->DataField(); })
                .Reference<TDataSet>("DataSet", [](TQRGrDBImage* i, TDataSet* d) { i->SetDataSet(d); },
                                     [](TQRGrDBImage* i) { return i->DataSet(); }, "a data set"));
    // The parent is TQRPrintable, not a label class, so Caption, AutoSize and WordWrap are
    // registered here. The FontSize accessors are named the opposite way to what one expects:
    // ReadFontSize takes the new value and WriteFontSize returns the current one, so swapping them
    // to suit their names would break the property.
    RegisterComponentClass<TQRHTMLLabel>("TQRHTMLLabel", "TQRPrintable")
        .Str("Caption", [](TQRHTMLLabel* l, const UnicodeString& v) { l->SetCaption(v); }, [](TQRHTMLLabel* l) { return l->Caption(); })
        .Bool("AutoSize", [](TQRHTMLLabel* l, bool v) { l->SetAutoSize(v); }, [](TQRHTMLLabel* l) { return l->AutoSize(); })
        .Bool("AutoStretch", [](TQRHTMLLabel* l, bool v) { l->SetAutoStretch(v); }, [](TQRHTMLLabel* l) { return l->AutoStretch(); })
        .Bool("WordWrap", [](TQRHTMLLabel* l, bool v) { l->SetWordWrap(v); }, [](TQRHTMLLabel* l) { return l->WordWrap(); })
        .Bool("ShowOnDocs", [](TQRHTMLLabel* l, bool v) { l->SetShowOnDocs(v); }, [](TQRHTMLLabel* l) { return l->ShowOnDocs(); })
        .Str("LinkText", [](TQRHTMLLabel* l, const UnicodeString& v) { l->LinkText = v; }, [](TQRHTMLLabel* l) { return l->LinkText; })
        .EnumField<TLinkDef>("LinkType", linkTypes, &TQRHTMLLabel::LinkType)
        .ColorField("Flashcolor", &TQRHTMLLabel::Flashcolor)
        .Int("FontSize", [](TQRHTMLLabel* l, int v) { l->ReadFontSize(v); }, [](TQRHTMLLabel* l) { return l->WriteFontSize(); })
        .HandlerField<TQRLabelOnPrintEvent>("OnPrint", &TQRHTMLLabel::OnPrint);
}
