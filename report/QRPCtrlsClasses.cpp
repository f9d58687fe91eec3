#include "QRFormClasses.h"

#include "QRPCtrls.h"
#include "QRPRotated.h"

#include "platform/gui/ClassRegistry.h"

namespace {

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
    props.Bool("FixBottomPosition", [](C* c, bool v) { c->SetFixBottomPosition(v); }, [](C* c) { return c->FixBottomPosition(); })
        .Bool("StretchHeightWithBand", [](C* c, bool v) { c->SetStretchHeightWithBand(v); },
              [](C* c) { return c->StretchHeightWithBand(); });
}

} // namespace

void RegisterExtendedControlClasses()
{
    auto text = RegisterComponentClass<TQRPDBText>("TQRPDBText", "TQRDBText");
    following(text.Bool("SuppressRepeatedValues", [](TQRPDBText* t, bool v) { t->SetSuppressRepeatedValues(v); },
                        [](TQRPDBText* t) { return t->SuppressRepeatedValues(); })
                  .Bool("ReprintOnNewPage", [](TQRPDBText* t, bool v) { t->SetReprintOnNewPage(v); },
                        [](TQRPDBText* t) { return t->ReprintOnNewPage(); })
                  .Bool("ReprintOnNewGroup", [](TQRPDBText* t, bool v) { t->SetReprintOnNewGroup(v); },
                        [](TQRPDBText* t) { return t->ReprintOnNewGroup(); })
                  .Bool("BlankIfZero", [](TQRPDBText* t, bool v) { t->SetBlankIfZero(v); },
                        [](TQRPDBText* t) { return t->BlankIfZero(); }));
    auto image = RegisterComponentClass<TQRPDBImage>("TQRPDBImage", "TQRDBImage");
    following(image);
    auto memo = RegisterComponentClass<TQRPMemo>("TQRPMemo", "TQRMemo");
    following(memo);
    auto richText = RegisterComponentClass<TQRPRichtext>("TQRPRichtext", "TQRRichText");
    following(richText);
    auto shape = RegisterComponentClass<TQRPShape>("TQRPShape", "TQRShape");
    following(shape.Enum<TQRPShapeType>("Shape", pShapeTypes, [](TQRPShape* s, TQRPShapeType v) { s->SetVORShape(v); },
                                       false, [](TQRPShape* s) { return s->VORShape(); }));
    auto label = RegisterComponentClass<TQRPLabel>("TQRPLabel", "TQRLabel");
    following(label.Int("Degree", [](TQRPLabel* l, int v) { l->SetDegree(v); }, [](TQRPLabel* l) { return l->Degree(); }));
    auto expr = RegisterComponentClass<TQRPExpr>("TQRPExpr", "TQRExpr");
    following(expr.Int("Degree", [](TQRPExpr* e, int v) { e->SetDegree(v); }, [](TQRPExpr* e) { return e->Degree(); }));
}
