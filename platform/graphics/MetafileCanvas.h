// The canvas that records into a metafile.
#pragma once

#include "Canvas.h"
#include "Metafile.h"

#include <memory>

class TEmfRecorder;

// A canvas whose drawing calls become enhanced-metafile records. The reference device is the
// screen at 96 pixels per inch, so coordinates are that screen's pixels; text is measured as on
// any canvas. Freeing the canvas completes the metafile (header, records, end-of-file record).
class TMetafileCanvas : public TCanvas {
public:
    // Records into `metafile` (not owned), whose Width and Height give the frame.
    explicit TMetafileCanvas(TMetafile* metafile);
    ~TMetafileCanvas() override;

    // Completes the metafile now; later drawing calls are ignored.
    void Finish();

private:
    TMetafile* metafile_;
    std::unique_ptr<TEmfRecorder> recorder_;
};
