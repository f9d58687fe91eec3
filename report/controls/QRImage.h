// The image controls: a picture held by the control, one read from a data set's field at each
// print, and one known only by its address for HTML exports.
#pragma once

#include "report/core/QRPrintable.h"

#include "platform/graphics/Picture.h"

class TDataSet;
class TField;
class TQRPrinter;

// A picture's natural size on the device: its pixels taken at the screen's 96 per inch.
TSize NaturalPictureSize(const TQRPrinter* device, const TPicture& picture);
// Draws a picture into r, stretched, or clipped to the control's rectangle (the clip goes again
// whatever happens). An empty picture or rectangle, or one that cannot be drawn, leaves nothing,
// and the band prints on.
void DrawPicture(TCanvas* canvas, const TRect& control, const TRect& r, const TGraphic* graphic, bool stretch);

// A control holding a picture of its own: sized to it on request, centred or stretched, with the
// design face that shows it. The image and the fitted image print it each in their own way.
class TQRPictureControl : public TQRPrintable {
public:
    // An empty 105 x 105 pixel control, neither sized to its picture, centred nor stretched.
    explicit TQRPictureControl(TComponent* owner);
    // The picture (owned); its changes run PictureChanged.
    TPicture* Picture() { return &FPicture; }
    // Copies a picture into the control's.
    void SetPicture(const TPicture* Value) { FPicture.Assign(Value); }
    // Takes the picture's pixel size whenever the picture changes.
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);
    // Centres an unstretched picture in the control.
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    // Stretches the picture over the control.
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    // Keeps the size (AutoSize) and the opaque flag in step with the picture, and repaints.
    void PictureChanged();
    // A canvas drawing into the picture: an empty picture first gets a white bitmap of the
    // control's pixel size; nullptr when the picture holds another kind of graphic.
    TCanvas* GetCanvas();
    // The picture's canvas (GetCanvas), in place of the control's own.
    TCanvas* Canvas() { return GetCanvas(); }

protected:
    // The design face: the picture stretched, centred or at the corner, at the report's zoom.
    void Paint() override;

    TPicture FPicture;
    bool FAutoSize = false;
    bool FStretch = false;
    bool FCenter = false;
};

class TQRImage : public TQRPictureControl {
public:
    // An empty 105 x 105 pixel image, neither sized to its picture, centred nor stretched.
    explicit TQRImage(TComponent* owner = nullptr) : TQRPictureControl(owner) {}

    // Hands the image to an exporting filter and draws the picture on every pass: stretched into
    // the control, or at its natural size (pixels at 96 per inch), centred when asked and clipped
    // to the control; then the frame, and a page link when the report keeps them.
    void Print(int OfsX, int OfsY) override;
    // The image is what a report names as its page background.
    TPicture* BackgroundPicture() override { return Picture(); }
};

// A picture bound to a data set's blob field: the data set and field names, the field bound
// between Prepare and UnPrepare, a design picture, centring and stretching. The data image and
// the fitted data image read and draw the field each in their own way.
class TQRDBPictureControl : public TQRPrintable {
public:
    // An opaque 105 x 105 pixel control that centres its picture.
    explicit TQRDBPictureControl(TComponent* owner);
    // Stops listening to the data set.
    ~TQRDBPictureControl() override;
    // The data set (not owned); one that is freed clears it.
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    // The name of the field holding the picture.
    UnicodeString DataField() const { return FDataField; }
    void SetDataField(const UnicodeString& Value) { FDataField = Value; }
    // The field bound between Prepare and UnPrepare, or nullptr.
    TField* Field() const { return FField; }
    // Centres an unstretched picture in the control (on by default).
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    // Stretches the picture over the control.
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    // The picture kept for design (owned); printing reads the field instead.
    TPicture* Picture() { return &FPicture; }
    void SetPicture(const TPicture* Value) { FPicture.Assign(Value); }
    // Marks the picture loaded and repaints.
    void PictureChanged();

    // Binds the field named DataField of the data set.
    void Prepare() override;
    // Forgets the field.
    void UnPrepare() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

    TField* FField = nullptr;
    TDataSet* FDataSet = nullptr;
    UnicodeString FDataField;
    TPicture FPicture;
    bool FStretch = false;
    bool FCenter = true;
    // The design picture was set, so LoadPicture leaves it.
    bool FPictureLoaded = false;
};

// A picture read from a data set's blob field at each print (the field holds a BMP, JPEG or
// metafile image); it stretches its band to the picture's height.
class TQRDBImage : public TQRDBPictureControl {
public:
    // An opaque 105 x 105 pixel control that centres its picture.
    explicit TQRDBImage(TComponent* owner) : TQRDBPictureControl(owner) {}
    // Copies the field's picture into the design picture, once.
    void LoadPicture();

    // Draws the current record's picture on every pass, the frame on the final pass, then hands
    // the control to an exporting filter.
    void Print(int OfsX, int OfsY) override;
    // The height the current record's picture needs (the control's height without a picture field).
    void GetExpandedHeight(Extended& NewHeight) override;
    bool ExpandsBand() const override { return true; }
    // The control shows no text.
    void GetFieldString(UnicodeString& DataStr) override { (void)DataStr; }

protected:
    // The design face: "(" + the field's name, or the control's, + ")" centred.
    void Paint() override;

private:
    // The field the control prints: the bound one, fetched again from a data set that makes its
    // fields afresh.
    TField* currentField();
};

// A picture known only by its address: written into an HTML document export, never drawn.
class TQRHTMLImage : public TQRPrintable {
public:
    // An image with no address yet.
    explicit TQRHTMLImage(TComponent* owner);
    // The picture's address as the HTML page refers to it.
    UnicodeString ImageURL() const { return FImageURL; }
    void SetImageURL(const UnicodeString& Value) { FImageURL = Value; }
    // Hands the band's offsets (0.1 mm) to an HTML document filter's acceptImageURL; nothing else.
    void Print(int OfsX, int OfsY) override;

private:
    UnicodeString FImageURL;
};
