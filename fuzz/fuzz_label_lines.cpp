// Feeds captions and memo lines of any UTF-16 units (lone surrogates, CR, LF, blanks) and any
// control width to the text controls' line breaking, measured with a fixed advance per unit and
// with the report's real measure: it must end, read nothing out of range, and on the usual road
// make no line wider than the control. SplitString gets the same text.
//
// Input: byte 0 flags (1 memo, 2 break anywhere, 4 no word wrap, 8 auto-size, 16 the real
// measure), bytes 1-2 the width in pixels (little-endian), byte 3 the fixed advance, byte 4 one less than the
// zoom; then the text as UTF-16LE, memo lines separated by U+0000.
#include "platform/graphics/FontSetup.h"
#include "report/controls/QRLabel.h"
#include "report/core/QRBands.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"

#include <QApplication>

#include <cstdint>
#include <cstring>

namespace {

class FixedAdvance : public TQRLineMeasure {
public:
    int advance = 1;
    int LineWidth(const TQRCustomLabel&, const UnicodeString& Text) const override
    {
        return advance * int(Text.size());
    }
};

struct Controls {
    TRororAvu* report;
    TQRLabel* label;
    TQRMemo* memo;
    FixedAdvance fixed;
};

Controls* controls = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    static QApplication app(*argc, *argv);
    QRStartEngine();
    controls = new Controls;
    controls->report = new TRororAvu(nullptr);
    TQRBand* band = controls->report->CreateBand(rbTitle);
    controls->label = new TQRLabel(controls->report);
    controls->label->SetParent(band);
    controls->memo = new TQRMemo(controls->report);
    controls->memo->SetParent(band);
    // Each zoom draws the controls' font at a size of its own, whose font engine is loaded once
    // per process and then kept. Loaded here for every zoom an input can choose, so that an input
    // costs what its text costs, and the leak check that follows an input leaving memory behind
    // does not run merely because the input was first at its zoom.
    for (int zoom = 1; zoom <= 300; ++zoom) {
        controls->report->SetZoom(zoom);
        controls->label->SetCaption(QStringLiteral("Aa 1 あア漢 한 ไ Ω Ж א ع"));
        controls->memo->Lines()->Clear();
        controls->memo->Lines()->Add(QStringLiteral("Aa 1 あア漢 한 ไ Ω Ж א ع"));
        controls->memo->FormatLines();
    }
    controls->label->SetCaption(QString());
    controls->memo->Lines()->Clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int flags = data[0];
    const int width = data[1] | data[2] << 8;
    controls->fixed.advance = data[3] % 32;
    const int zoom = 1 + data[4] % 300;
    const bool real = flags & 16;
    // The real measure lays text out with the font engine: a few thousand units are plenty.
    const size_t units = std::min<size_t>((size - 5) / 2, real ? 2048 : 32768);
    UnicodeString text(qsizetype(units), Qt::Uninitialized);
    for (size_t i = 0; i < units; ++i)
        text[qsizetype(i)] = QChar(char16_t(data[5 + 2 * i] | data[6 + 2 * i] << 8));

    controls->report->SetZoom(zoom);
    TQRCustomLabel* control = (flags & 1) ? static_cast<TQRCustomLabel*>(controls->memo) : controls->label;
    control->SetLineMeasure(real ? nullptr : &controls->fixed);
    control->SetAutoSize(false);
    control->SetWidth(width);
    control->SetWrapStyle((flags & 2) ? BreakAnywhere : BreakOnSpaces);
    control->SetWordWrap(!(flags & 4));
    control->SetAutoSize(flags & 8);
    if (flags & 1) {
        control->Lines()->Clear();
        for (const QString& line : text.split(QChar(u'\0')))
            control->Lines()->Add(line);
        control->FormatLines();
    } else {
        control->SetCaption(text);
    }
    // Breaking at spaces makes no line wider than the control.
    const TStrings* lines = control->FormattedLines();
    if (!(flags & (2 | 8)) && !real) {
        for (int i = 0; i < lines->Count(); ++i) {
            if (controls->fixed.LineWidth(*control, lines->Get(i)) > control->Width())
                __builtin_trap();
        }
    }
    Extended height = 0;
    control->GetExpandedHeight(height);

    TStringList pieces;
    SplitString(text, QStringLiteral(" "), &pieces);
    return 0;
}
