// A metafile recorded against another device's resolution: its frame and fonts follow that
// device, and the picture reads back at the same size.
#include "platform/graphics/MetafileCanvas.h"

#include <gtest/gtest.h>

TEST(MetafileResolution, ARecordingAgainstAPrinterKeepsItsFrameAndPointSizes)
{
    TMetafile metafile;
    metafile.SetWidth(6000);  // 10 inches at 600 pixels per inch
    metafile.SetHeight(3000);
    int textHeight = 0;
    {
        TMetafileCanvas canvas(&metafile, 600);
        EXPECT_EQ(canvas.PixelsPerInch(), 600);
        canvas.Font()->SetName("IPAGothic");
        canvas.Font()->SetSize(12);
        EXPECT_EQ(canvas.Font()->Height(), -100);  // 12 points at 600 per inch
        textHeight = canvas.TextHeight("W");
        canvas.TextOut(600, 600, "printer");
    }
    EXPECT_GT(textHeight, 100);
    EXPECT_EQ(metafile.MMWidth(), 25400);
    EXPECT_EQ(metafile.MMHeight(), 12700);

    TMetafile loaded;
    loaded.LoadFromBytes(metafile.Bytes());
    EXPECT_EQ(loaded.Width(), 6000);
    EXPECT_EQ(loaded.Height(), 3000);

    // The screen's recordings read as they always did.
    TMetafile screen;
    screen.SetWidth(794);
    screen.SetHeight(1123);
    { TMetafileCanvas canvas(&screen); }
    TMetafile screenLoaded;
    screenLoaded.LoadFromBytes(screen.Bytes());
    EXPECT_EQ(screenLoaded.Width(), 794);
    EXPECT_EQ(screenLoaded.Height(), 1123);
}
