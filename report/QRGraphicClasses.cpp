/*
 * Registers the shape and image controls with the class registry, so that a form description can
 * create them by name and fill in their properties. Each registration ties a stored property name
 * to a small function that calls the control's setter, and in part also to one that reads the
 * value back. The data set of a database image is the special case: its stored value is the name
 * of another component and has to be looked up in the form being read.
 */
#include "QRFormClasses.h"

#include "QRDataSet.h"
#include "QRImage.h"
#include "QRShape.h"

#include "platform/gui/ClassRegistry.h"

namespace {

// Pairs the names as stored in a form with their enum values; a name changed here no longer
// matches existing forms.
const std::vector<std::pair<const char*, TQRShapeType>> shapeTypes = {
    {"qrsRectangle", qrsRectangle},       {"qrsCircle", qrsCircle},
    {"qrsVertLine", qrsVertLine},         {"qrsHorLine", qrsHorLine},
    {"qrsTopAndBottom", qrsTopAndBottom}, {"qrsRightAndLeft", qrsRightAndLeft},
    {"qrsRoundRect", qrsRoundRect},       {"qrsLeftDiagonal", qrsLeftDiagonal},
    {"qrsRightDiagonal", qrsRightDiagonal}};

// The data set a description names: a component of the form being read, which must come before
// the control that refers to it.
void setDataSet(TObject* object, const FormValue& v, const FormLoadContext& ctx)
{
    // The code below relies on Fail not returning; otherwise a null data set would reach
    // SetDataSet.
    if (v.kind != FormValue::Ident)
        ctx.Fail(QStringLiteral("a component name was expected"));
    TComponent* found = ctx.form ? ctx.form->FindComponent(v.text) : nullptr;
    auto* dataSet = dynamic_cast<TDataSet*>(found);
    if (!dataSet)
        ctx.Fail(QStringLiteral("%1 is not a data set of this form").arg(v.text));
    // The setter is entered only under TQRDBImage, so the cast relies on the object being one; its
    // result is not checked.
    dynamic_cast<TQRDBImage*>(object)->SetDataSet(dataSet);
}

} // namespace

void RegisterGraphicControlClasses()
{
    RegisterComponentClass<TQRShape>("TQRShape", "TQRPrintable")
        .Enum<TQRShapeType>("Shape", shapeTypes, [](TQRShape* s, TQRShapeType v) { s->SetShape(v); }, false,
                            [](TQRShape* s) { return s->Shape(); })
        .Object("Pen", "TPen", [](TQRShape* s) { return s->Pen(); })
        .Object("Brush", "TBrush", [](TQRShape* s) { return s->Brush(); })
        .Float("RoundFactor", [](TQRShape* s, double v) { s->SetRoundFactor(float(v)); }, [](TQRShape* s) { return double(s->RoundFactor()); })
        .Int("VertAdjust", [](TQRShape* s, int v) { s->VertAdjust = v; });
    RegisterComponentClass<TQRImage>("TQRImage", "TQRPrintable")
        .Bool("AutoSize", [](TQRImage* i, bool v) { i->SetAutoSize(v); }, [](TQRImage* i) { return i->AutoSize(); })
        .Bool("Center", [](TQRImage* i, bool v) { i->SetCenter(v); }, [](TQRImage* i) { return i->Center(); })
        .Bool("Stretch", [](TQRImage* i, bool v) { i->SetStretch(v); }, [](TQRImage* i) { return i->Stretch(); })
        .Object("Picture", "TPicture", [](TQRImage* i) { return i->Picture(); });
    // Registered by hand, not through RegisterComponentClass, to keep a reference to the class
    // entry for the "dataset" property added below.
    ClassInfo& dbImage = ClassRegistry::Register("TQRDBImage", "TQRPrintable", [](TComponent* owner) -> TComponent* {
        return new TQRDBImage(owner);
    });
    PublishedProperties<TQRDBImage>(dbImage)
        .Str("DataField", [](TQRDBImage* i, const UnicodeString& v) { i->SetDataField(v); })
        .Bool("Center", [](TQRDBImage* i, bool v) { i->SetCenter(v); }, [](TQRDBImage* i) { return i->Center(); })
        .Bool("Stretch", [](TQRDBImage* i, bool v) { i->SetStretch(v); }, [](TQRDBImage* i) { return i->Stretch(); });
    // This setter needs the load context to find the component, so it is put straight into the
    // property table. The key is lower case, unlike the names given to the builder calls.
    dbImage.properties[QStringLiteral("dataset")].set = setDataSet;
    RegisterComponentClass<TQRHTMLImage>("TQRHTMLImage", "TQRPrintable")
        .Str("ImageURL", [](TQRHTMLImage* i, const UnicodeString& v) { i->SetImageURL(v); });
}
