// The canvas that records into a metafile.
#pragma once

#include "Canvas.h"
#include "Metafile.h"

#include <memory>

class TEmfRecorder;

// A canvas whose drawing calls become enhanced-metafile records. The reference device is the
// screen at 96 pixels per inch unless another resolution is given (a printer's), so coordinates
// are that device's pixels and fonts keep their point size in them; text is measured as on any
// canvas. Freeing the canvas completes the metafile (header, records, end-of-file record).
class TMetafileCanvas : public TCanvas {
public:
    // Records into `metafile` (not owned), whose Width and Height give the frame in pixels of a
    // reference device of `referencePixelsPerInch`.
    explicit TMetafileCanvas(TMetafile* metafile, int referencePixelsPerInch = ScreenPixelsPerInch);
    ~TMetafileCanvas() override;

    // Completes the metafile now; later drawing calls are ignored.
    void Finish();

private:
    TMetafile* metafile_;
    std::unique_ptr<TEmfRecorder> recorder_;
};
