/*
 * Registers the extended report controls and bands with the class registry, each under the name of
 * the class it builds on, so that only the added properties are listed. A shared template adds the
 * two band-following properties to the controls, while the two bands and the expression check box
 * are registered without it. Stored names of enum values are translated through the tables at the
 * top.
 */
#include "QRFormClasses.h"

#include "QRPCtrls.h"
#include "QRPBands.h"
#include "QRPCheckBox.h"
#include "QRPGrid.h"
#include "QRPRotated.h"

#include "platform/gui/ClassRegistry.h"

namespace {

// These tables pair stored names with enum values; an enum value left out of its table has no name
// in a form.
const std::vector<std::pair<const char*, THorizAlignment>> horizAlignments = {
    {"haNone", haNone}, {"haLeft", haLeft}, {"haCenter", haCenter}, {"haRight", haRight}};
const std::vector<std::pair<const char*, TVertAlignment>> vertAlignments = {
    {"vaNone", vaNone}, {"vaTop", vaTop}, {"vaCenter", vaCenter}, {"vaBottom", vaBottom}};

const std::vector<std::pair<const char*, TQRPCheckmarkType>> checkmarkTypes = {
    {"cmCross", cmCross}, {"cmHook", cmHook}, {"cmGlyph", cmGlyph}};

// A separate set of names from those of the plain shape: the prefix is "qrps", and diagonals and
// triangles have their own entries.
const std::vector<std::pair<const char*, TQRPShapeType>> pShapeTypes = {
    {"qrpsRectangle", qrpsRectangle},       {"qrpsCircle", qrpsCircle},       {"qrpsVertLine", qrpsVertLine},
    {"qrpsHorLine", qrpsHorLine},           {"qrpsTopAndBottom", qrpsTopAndBottom},
    {"qrpsRightAndLeft", qrpsRightAndLeft}, {"qrpsDownLine", qrpsDownLine},   {"qrpsUpLine", qrpsUpLine},
    {"qrpsTriangle1", qrpsTriangle1},       {"qrpsTriangle2", qrpsTriangle2}, {"qrpsTriangle3", qrpsTriangle3},
    {"qrpsTriangle4", qrpsTriangle4}};

// The band-following pair every extended control publishes; always written with the form.
template <class C>
void following(PublishedProperties<C>& props)
{
    // C must offer a getter and a setter for both properties, or the template does not compile for
    // it. The getters are what allows the values to be written back.
    props.Bool("FixBottomPosition", [](C* c, bool v) { c->SetFixBottomPosition(v); }, [](C* c) { return c->FixBottomPosition(); })
        .Bool("StretchHeightWithBand", [](C* c, bool v) { c->SetStretchHeightWithBand(v); },
              [](C* c) { return c->StretchHeightWithBand(); });
}

} // namespace

void RegisterExtendedControlClasses()
{
    // following takes a non-const reference and so needs an lvalue; that is why each builder is
    // held in a variable first. The chained calls return the builder, so a whole chain can be
    // passed on.
    auto text = RegisterComponentClass<TQRPDBText>("TQRPDBText", "TQRDBText");
    following(text.Bool("SuppressRepeatedValues", [](TQRPDBText* t, bool v) { t->SetSuppressRepeatedValues(v); },
                        [](TQRPDBText* t) { return t->SuppressRepeatedValues(); })
                  .Bool("ReprintOnNewPage", [](TQRPDBText* t, bool v) { t->SetReprintOnNewPage(v); },
                        [](TQRPDBText* t) { return t->ReprintOnNewPage(); })
                  .Bool("ReprintOnNewGroup", [](TQRPDBText* t, bool v) { t->SetReprintOnNewGroup(v); },
                        [](TQRPDBText* t) { return t->ReprintOnNewGroup(); })
                  .Bool("BlankIfZero", [](TQRPDBText* t, bool v) { t->SetBlankIfZero(v); },
                        [](TQRPDBText* t) { return t->BlankIfZero(); }));
    // Only the band-following pair is new here; the remaining properties come with the parent
    // class named in the registration. The memo and rich text below work the same way.
    auto image = RegisterComponentClass<TQRPDBImage>("TQRPDBImage", "TQRDBImage");
    following(image);
    auto memo = RegisterComponentClass<TQRPMemo>("TQRPMemo", "TQRMemo");
    following(memo);
    auto richText = RegisterComponentClass<TQRPRichtext>("TQRPRichtext", "TQRRichText");
    following(richText);
    auto shape = RegisterComponentClass<TQRPShape>("TQRPShape", "TQRShape");
    // Shape is entered again for this class, with its own names and accessors: "qrpsTriangle1"
    // goes to SetVORShape, whereas the entry under TQRShape calls SetShape with a different enum.
    following(shape.Enum<TQRPShapeType>("Shape", pShapeTypes, [](TQRPShape* s, TQRPShapeType v) { s->SetVORShape(v); },
                                       false, [](TQRPShape* s) { return s->VORShape(); }));
    auto label = RegisterComponentClass<TQRPLabel>("TQRPLabel", "TQRLabel");
    // Degree is entered separately here and for TQRPExpr, since the two have different parents,
    // TQRLabel and TQRExpr. A change to one usually needs the same change in the other.
    following(label.Int("Degree", [](TQRPLabel* l, int v) { l->SetDegree(v); }, [](TQRPLabel* l) { return l->Degree(); }));
    auto expr = RegisterComponentClass<TQRPExpr>("TQRPExpr", "TQRExpr");
    following(expr.Int("Degree", [](TQRPExpr* e, int v) { e->SetDegree(v); }, [](TQRPExpr* e) { return e->Degree(); }));
    // Cells are not stored; the header colours are, through the cells' brushes.
    auto grid = RegisterComponentClass<TQRPGrid>("TQRPGrid", "TQRPrintable");
    // ColumnSizes and RowSizes are string lists, filled through the TStrings entry, and are stored
    // apart from the Columns and Rows counts. XLColumn is assigned directly to a field, so no
    // setter code runs for it.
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
                  .Bool("DrawFirstRowLine", [](TQRPGrid* g, bool v) { g->SetDrawFirstRowLine(v); })
                  .Color("FirstRowColor", [](TQRPGrid* g, TColor v) { g->SetFirstRowColor(v); })
                  .Color("FirstColumnColor", [](TQRPGrid* g, TColor v) { g->SetFirstColumnColor(v); })
                  .Color("FirstCellColor", [](TQRPGrid* g, TColor v) { g->SetFirstCellColor(v); })
                  .Bool("FirstColumnJoined", [](TQRPGrid* g, bool v) { g->SetFirstColumnJoined(v); })
                  .Bool("FirstRowJoined", [](TQRPGrid* g, bool v) { g->SetFirstRowJoined(v); })
                  .Object("Brush", "TBrush", [](TQRPGrid* g) { return g->Brush(); })
                  .Object("Pen", "TPen", [](TQRPGrid* g) { return g->Pen(); })
                  .Int("XLColumn", [](TQRPGrid* g, int v) { g->XLColumn = v; }));
    auto check = RegisterComponentClass<TQRPCheckBox>("TQRPCheckBox", "TQRPrintable");
    // The two glyphs, the brush and the pen are objects the check box already holds; loading fills
    // them in place and does not replace them.
    following(check.Object("GlyphChecked", "TPicture", [](TQRPCheckBox* c) { return c->GlyphChecked(); })
                  .Object("GlyphUnchecked", "TPicture", [](TQRPCheckBox* c) { return c->GlyphUnchecked(); })
                  .Enum<TQRPCheckmarkType>("CheckmarkType", checkmarkTypes,
                                           [](TQRPCheckBox* c, TQRPCheckmarkType v) { c->SetCheckmarkType(v); })
                  .Int("CheckmarkDistance", [](TQRPCheckBox* c, int v) { c->SetCheckmarkDistance(v); })
                  .Bool("Checked", [](TQRPCheckBox* c, bool v) { c->SetChecked(v); })
                  .Object("Brush", "TBrush", [](TQRPCheckBox* c) { return c->Brush(); })
                  .Object("Pen", "TPen", [](TQRPCheckBox* c) { return c->Pen(); })
                  .Bool("Ctl3D", [](TQRPCheckBox* c, bool v) { c->SetCtl3D(v); }));
    // Not passed to following, because its parent TQRPCheckBox already publishes the pair.
    RegisterComponentClass<TQRPExprCheckbox>("TQRPExprCheckbox", "TQRPCheckBox")
        .Str("Expression", [](TQRPExprCheckbox* c, const UnicodeString& v) { c->SetExpression(v); });
    // The bands also go without following, which is meant for controls that sit on a band.
    RegisterComponentClass<TQRPBand>("TQRPBand", "TQRBand")
        .Bool("AlwaysUseSpace", [](TQRPBand* b, bool v) { b->SetAlwaysUseSpace(v); })
        .Str("Expression", [](TQRPBand* b, const UnicodeString& v) { b->SetExpression(v); })
        .Bool("NotOnFirstPage", [](TQRPBand* b, bool v) { b->NotOnFirstPage = v; })
        .Bool("NotOnLastPage", [](TQRPBand* b, bool v) { b->NotOnLastPage = v; });
    // Expression, NotOnFirstPage and NotOnLastPage are repeated from TQRPBand because this class
    // descends from TQRChildBand and shares no entry with it. Keep both lists in step when one of
    // them changes.
    RegisterComponentClass<TQRPChildBand>("TQRPChildBand", "TQRChildBand")
        .Int("PagePrints", [](TQRPChildBand* b, int v) { b->SetPagePrints(v); })
        .Str("Expression", [](TQRPChildBand* b, const UnicodeString& v) { b->SetExpression(v); })
        .Bool("NotOnFirstPage", [](TQRPChildBand* b, bool v) { b->NotOnFirstPage = v; })
        .Bool("NotOnLastPage", [](TQRPChildBand* b, bool v) { b->NotOnLastPage = v; });
}
