/*
 * Prints and paints picture controls whose picture is held by the control, read from a data set's
 * field, or known by its address. The printing methods place the control in 0.1 mm, turn that into
 * device pixels, choose a stretched or natural-size rectangle and leave the drawing to
 * DrawPicture, which swallows drawing errors so that one bad picture does not stop the report.
 * Data-bound controls need Prepare before Print, since it binds the field by name, and UnPrepare
 * lets it go. The HTML image draws nothing and passes itself to the export filter.
 */
#include "report/controls/QRImage.h"

#include "report/core/QRController.h"
#include "report/core/QRExportServices.h"
#include "report/core/QRPageInfo.h"
#include "report/core/QRRunCleanup.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/expr/QRDataSet.h"

#include <exception>

namespace {

// Where a control prints in 0.1 mm: left, top, width and height at the band's offset.
struct PlacedControl {
    Extended L, T, W, H;
    PlacedControl(const TQRPrintableSize* size, int OfsX, int OfsY)
        : L(size->Left() + OfsX), T(size->Top() + OfsY), W(size->Width()), H(size->Height())
    {
    }
    // The control's rectangle in device pixels.
    TRect DeviceRect(const TQRPrinter* device) const
    {
        // Right and bottom are converted as positions, not as sizes, so two controls that touch in
        // 0.1 mm share the same device edge.
        return Rect(device->XPos(L), device->YPos(T), device->XPos(L + W), device->YPos(T + H));
    }
};

// An unstretched picture keeps its natural size, its pixels taken at the screen's 96 per inch,
// from the control's corner or moved to the control's middle.
TRect NaturalRect(const TQRPrinter* device, const PlacedControl& place, const TRect& control, const TPicture& picture,
                  bool center)
{
    const TSize natural = NaturalPictureSize(device, picture);
    const int width = natural.cx, height = natural.cy;
    TRect r = Bounds(control.Left, control.Top, width, height);
    // A 300 pixel wide picture in a 200 pixel control gives dx = -50, so 50 pixels hang over on
    // either side for the clip to cut.
    if (center) {
        // A picture larger than the control moves up and left and is clipped on every side.
        const int dx = (device->XSize(place.W) - width) / 2;
        const int dy = (device->YSize(place.H) - height) / 2;
        r = Bounds(r.Left + dx, r.Top + dy, width, height);
    }
    return r;
}

} // namespace

TSize NaturalPictureSize(const TQRPrinter* device, const TPicture& picture)
{
    // One screen pixel is 254 / 96, about 2.65 units of 0.1 mm. A picture 96 pixels wide is thus
    // 254 units, or 508 device pixels where XFactor is 2.
    const Extended perPixel = Extended(254) / QRScreenPixelsPerInch;
    return TSize{QRRound(picture.Width() * perPixel * device->XFactor()), QRRound(picture.Height() * perPixel * device->YFactor())};
}

void DrawPicture(TCanvas* canvas, const TRect& control, const TRect& r, const TGraphic* graphic, bool stretch)
{
    // Covers controls with no picture and printers with no canvas, so callers pass both on
    // unchecked.
    if (!canvas || !graphic || graphic->Empty() || r.Width() <= 0 || r.Height() <= 0)
        return;
    try {
        if (stretch) {
            canvas->StretchDraw(r, graphic);
            return;
        }
        canvas->IntersectClipRect(control);
        // Declared after the clip is set and destroyed on leaving the block, so the clip also goes
        // when StretchDraw throws; left in place, it would cut whatever is drawn next.
        RunCleanup unclip([canvas] { canvas->RemoveClip(); });
        canvas->StretchDraw(r, graphic);
    } catch (const std::exception&) {
        // Optional content: the control prints without its picture.
    }
}

// -- TQRPictureControl ---------------------------------------------------------------------------

TQRPictureControl::TQRPictureControl(TComponent* owner) : TQRPrintable(owner)
{
    FPicture.OnChange = [this](TObject*) { PictureChanged(); };
    SetBounds(Left(), Top(), 105, 105);
}

void TQRPictureControl::SetAutoSize(bool Value)
{
    // There is no early return for an unchanged value, unlike SetCenter and SetStretch: setting
    // true again puts the control back to the picture's size.
    FAutoSize = Value;
    PictureChanged();
}

void TQRPictureControl::SetCenter(bool Value)
{
    if (Value == FCenter)
        return;
    FCenter = Value;
    PictureChanged();
}

void TQRPictureControl::SetStretch(bool Value)
{
    if (Value == FStretch)
        return;
    FStretch = Value;
    PictureChanged();
}

void TQRPictureControl::PictureChanged()
{
    // Resizing comes before the opacity test below, which compares the bitmap with the control's
    // new size. An empty picture leaves the size alone.
    if (FAutoSize && FPicture.Width() > 0 && FPicture.Height() > 0)
        SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
    // Only a bitmap covering the whole control hides what lies beneath it.
    const auto* bitmap = dynamic_cast<const TBitmap*>(FPicture.Graphic());
    // A 100 x 200 bitmap in a 105 x 105 control counts as transparent, because its width falls
    // short.
    SetTransparent(!(bitmap && bitmap->Width() >= Width() && bitmap->Height() >= Height()));
    Invalidate();
}

TCanvas* TQRPictureControl::GetCanvas()
{
    const TGraphic* graphic = FPicture.Graphic();
    if (!graphic || graphic->Empty()) {
        TBitmap blank;
        blank.SetSize(Width(), Height());
        FPicture.Assign(&blank);
    }
    // The graphic is fetched again because Assign may have put a new one in place of the empty
    // one.
    auto* bitmap = dynamic_cast<TBitmap*>(FPicture.Graphic());
    return bitmap ? bitmap->Canvas() : nullptr;
}

// -- TQRImage ------------------------------------------------------------------------------------

void TQRImage::Print(int OfsX, int OfsY)
{
    TCustomRororAvu* report = FParentReport;
    if (!report)
        return;
    TQRPrinter* device = FQRPrinter ? FQRPrinter : report->QRPrinter();
    if (!device)
        return;
    const PlacedControl place(FSize, OfsX, OfsY);
    // The filter is called before drawing and whatever the pass; it gets the corner in device
    // pixels and reads the rest from the control.
    if (report->Exporting() && report->ExportFilter())
        report->ExportFilter()->AcceptGraphic(device->XPos(place.L), device->YPos(place.T), this);
    const TRect control = place.DeviceRect(device);
    const TRect r = FStretch ? control : NaturalRect(device, place, control, FPicture, FCenter);
    DrawPicture(device->GetCanvas(), control, r, FPicture.Graphic(), FStretch);
    TQRPrintable::Print(OfsX, OfsY);
    // The link records r, the picture's own rectangle before clipping, so a centred picture is
    // listed where it lies and not at the control's corner.
    if (report->UsePreviewLinks && ActiveInPreview && report->CurrentLinkPage()) {
        auto* item = new TPageItemRec;
        item->controlname = Name();
        item->controlclass = PageItemClassName(*this);
        item->recordnumber = ExportingRecordnumber;
        item->left = r.Left;
        item->top = r.Top;
        item->width = r.Width();
        item->height = r.Height();
        report->CurrentLinkPage()->addItemRec(item);
    }
}

void TQRPictureControl::Paint()
{
    // Named through TCustomControl because this class's own Canvas() returns the picture's canvas,
    // and painting there would change the picture.
    TCanvas* canvas = TCustomControl::Canvas();
    if (Designing()) {
        canvas->Pen()->SetStyle(psDash);
        canvas->Pen()->SetColor(clBlack);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(0, 0, Width(), Height());
    }
    const TGraphic* graphic = FPicture.Graphic();
    if (!graphic || graphic->Empty())
        return;
    TRect r = ClientRect();
    if (!FStretch) {
        // The picture at the report's zoom, centred on its zoomed size.
        const int width = Zoom() * FPicture.Width() / 100;
        const int height = Zoom() * FPicture.Height() / 100;
        r = FCenter ? Bounds((Width() - width) / 2, (Height() - height) / 2, width, height) : Bounds(0, 0, width, height);
    }
    try {
        canvas->StretchDraw(r, graphic);
    } catch (const std::exception&) {
        // The design face goes without a picture that cannot be drawn.
    }
}

// -- TQRDBPictureControl -----------------------------------------------------------------------

TQRDBPictureControl::TQRDBPictureControl(TComponent* owner) : TQRPrintable(owner)
{
    SetTransparent(false);
    SetBounds(Left(), Top(), 105, 105);
    FPicture.OnChange = [this](TObject*) { PictureChanged(); };
}

TQRDBPictureControl::~TQRDBPictureControl()
{
    SetDataSet(nullptr);
}

void TQRDBPictureControl::SetDataSet(TDataSet* Value)
{
    // A field belongs to its data set, so a change of data set drops it; Prepare looks it up
    // again.
    if (SetReference(FDataSet, Value))
        FField = nullptr;
}

void TQRDBPictureControl::Notification(TComponent* component, TOperation operation)
{
    TQRPrintable::Notification(component, operation);
    // The data set is being freed, so both pointers are simply cleared, without going through
    // SetDataSet.
    if (operation == opRemove && component == FDataSet) {
        FDataSet = nullptr;
        FField = nullptr;
    }
}

void TQRDBPictureControl::SetCenter(bool Value)
{
    if (Value == FCenter)
        return;
    FCenter = Value;
    Invalidate();
}

void TQRDBPictureControl::SetStretch(bool Value)
{
    if (Value == FStretch)
        return;
    FStretch = Value;
    Invalidate();
}

void TQRDBPictureControl::PictureChanged()
{
    // LoadPicture does not set this flag itself; it relies on the picture's OnChange to lead here.
    FPictureLoaded = true;
    Invalidate();
}

void TQRDBPictureControl::Prepare()
{
    TQRPrintable::Prepare();
    // Without a data set the field is null, and printing then goes on without a picture.
    FField = FDataSet ? FDataSet->FindField(FDataField) : nullptr;
}

void TQRDBPictureControl::UnPrepare()
{
    FField = nullptr;
    TQRPrintable::UnPrepare();
}

// -- TQRDBImage --------------------------------------------------------------------------------

TField* TQRDBImage::currentField()
{
    // A data set with default fields builds them anew when it opens, so the pointer bound in
    // Prepare may be stale and is looked up by name. A field that was not bound stays null, and a
    // failed lookup leaves it null until the next Prepare.
    if (FField && FDataSet && FDataSet->DefaultFields())
        FField = FDataSet->FindField(FDataField);
    return FField;
}

void TQRDBImage::LoadPicture()
{
    TField* field = currentField();
    if (FPictureLoaded || !field || !field->IsBlob())
        return;
    FPicture.LoadFromBytes(field->AsBytes());
}

void TQRDBImage::GetExpandedHeight(Extended& NewHeight)
{
    // Set first, so that the early returns and a failed load leave the control's own height as the
    // answer.
    NewHeight = Height();
    TField* field = currentField();
    if (!field || !field->IsBlob())
        return;
    // A local picture keeps the measuring away from FPicture, whose change would mark the design
    // picture as loaded.
    TPicture picture;
    try {
        picture.LoadFromBytes(field->AsBytes());
    } catch (const std::exception&) {
        return;  // a picture that does not load asks for no room
    }
    // The control's pixels are at the report's zoom; the picture's are screen pixels.
    NewHeight = QRRound(Extended(picture.Height()) * Zoom() / 100);
}

void TQRDBImage::Print(int OfsX, int OfsY)
{
    TCustomRororAvu* report = FParentReport;
    if (!report)
        return;
    TQRPrinter* device = FQRPrinter ? FQRPrinter : report->QRPrinter();
    if (!device)
        return;
    const PlacedControl place(FSize, OfsX, OfsY);
    TCanvas* canvas = device->GetCanvas();
    if (canvas) {
        // Set up for the FillRect below, which paints a stretched control that has no picture.
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
    }
    TField* field = currentField();
    if (field && field->IsBlob()) {
        // Decoded afresh at each print, since the field's content changes with the record.
        TPicture picture;
        try {
            picture.LoadFromBytes(field->AsBytes());
        } catch (const std::exception&) {
            // A record whose picture does not load prints as one without a picture.
        }
        const TRect control = place.DeviceRect(device);
        const TGraphic* graphic = picture.Graphic();
        // Stretched, a missing picture leaves the control's area filled with its colour;
        // unstretched, DrawPicture turns the empty graphic away and the area stays as it is.
        if (FStretch) {
            if ((!graphic || graphic->Empty()) && canvas)
                canvas->FillRect(control);
            DrawPicture(canvas, control, control, graphic, true);
        } else {
            DrawPicture(canvas, control, NaturalRect(device, place, control, picture, FCenter), graphic, false);
        }
    }
    // Runs after the picture so that the frame lies on top, and also when there is no field to
    // draw.
    TQRPrintable::Print(OfsX, OfsY);
    if (report->Exporting() && report->ExportFilter())
        report->ExportFilter()->AcceptGraphic(device->XPos(place.L), device->YPos(place.T), this);
}

void TQRDBImage::Paint()
{
    TQRPrintable::Paint();
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->SetFont(Font());
    // Looked up without storing it, so the field's name can show before Prepare while FField stays
    // unbound.
    TField* field = FField ? FField : FDataSet ? FDataSet->FindField(FDataField) : nullptr;
    const UnicodeString text = QStringLiteral("(") + (field ? field->FieldName() : Name()) + QStringLiteral(")");
    const TRect client = ClientRect();
    canvas->TextOut((client.Width() - canvas->TextWidth(text)) / 2, (client.Height() - canvas->TextHeight(text)) / 2, text);
}

// -- TQRHTMLImage --------------------------------------------------------------------------------

TQRHTMLImage::TQRHTMLImage(TComponent* owner) : TQRPrintable(owner) {}

void TQRHTMLImage::Print(int OfsX, int OfsY)
{
    TCustomRororAvu* report = FParentReport;
    if (!report || !report->Exporting())
        return;
    // The offsets are the band's alone; the control's own position is not added, so the filter has
    // to take it from the control.
    if (IQRHTMLDocumentFilter* html = AsHTMLDocumentFilter(report->ExportFilter()))
        html->acceptImageURL(this, OfsX, OfsY);
}
