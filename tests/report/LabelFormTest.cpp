// A report layout stored as a form description: the report, a band, a label whose stored
// "FontSize" wins over its font's height once loaded, and a memo with its lines; the label then
// prints in that size.
#include "FakePrinters.h"

#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Streams.h"
#include "report/controls/QRLabel.h"
#include "report/core/RororAvu.h"

#include <gtest/gtest.h>

namespace {

// The stored "Values" of a printable's size holder with the native lengths given.
QString StoredValues(Extended height, Extended left, Extended top, Extended width)
{
    // A holder with no owner serves only to encode the lengths. The unit has to be set before the
    // values, since each number is taken in the unit then in force; native lengths are tenths of a
    // millimetre, so 150 is loaded below as 15 mm.
    TQRLabel holder(nullptr);
    holder.Size()->SetUnits(TQRUnit::Native);
    holder.Size()->SetValue(TQRSizeValue::Height, height);
    holder.Size()->SetValue(TQRSizeValue::Left, left);
    holder.Size()->SetValue(TQRSizeValue::Top, top);
    holder.Size()->SetValue(TQRSizeValue::Width, width);
    TMemoryStream stream;
    holder.Size()->WriteValues(&stream);
    QByteArray bytes(int(stream.Size()), 0);
    // Writing leaves the position at the end of the stream, so without going back to the start
    // there would be nothing left to read.
    stream.Seek(0, soFromBeginning);
    stream.ReadBuffer(bytes.data(), int(bytes.size()));
    // A form description holds binary properties as hex digits between braces, two for each byte;
    // the caller supplies the braces.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace

TEST(LabelForm, ALayoutLoadsAndTheLabelPrintsInItsStoredSize)
{
    // A named object, so that it lasts through both loading and printing; a temporary would be
    // gone before the form is read.
    const ScopedFakePrinters none;
    // Each #number is one UTF-16 unit in decimal, so #35531 is 請, and the quoted blank in the font
    // name joins the two coded halves. Font.Height and FontSize disagree here, which lets the size
    // check tell which of them took effect.
    const QString text = QStringLiteral(
                             "object PrintForm: TForm\n"
                             "  object Report: TRororAvu\n"
                             "    Units = MM\n"
                             "    ShowProgress = False\n"
                             "    ReportTitle = 'Bill'\n"
                             "    Page.PaperSize = A4\n"
                             "    Page.TopMargin = 15\n"
                             "    object Title: TQRBand\n"
                             "      BandType = rbTitle\n"
                             "      Size.Height = 40\n"
                             "      Frame.DrawBottom = True\n"
                             "      object Heading: TQRLabel\n"
                             "        Size.Values = {%1}\n"
                             "        AutoSize = False\n"
                             "        Alignment = taCenter\n"
                             "        Caption = #35531#27714#26360\n"
                             "        Color = clYellow\n"
                             "        Transparent = False\n"
                             "        Font.Name = #65325#65331' '#26126#26397\n"
                             "        Font.Height = -13\n"
                             "        FontSize = 20\n"
                             "        WordWrap = False\n"
                             "        VerticalAlignment = tlCenter\n"
                             "        XLColumn = 2\n"
                             "        ActiveInPreview = True\n"
                             "      end\n"
                             "      object Notes: TQRMemo\n"
                             "        Size.Left = 10\n"
                             "        Size.Top = 20\n"
                             "        Size.Width = 100\n"
                             "        Size.Height = 15\n"
                             "        AutoSize = False\n"
                             "        AutoStretch = True\n"
                             "        Lines.Strings = (\n"
                             "          'first line'\n"
                             "          'second line')\n"
                             "        FullJustify = True\n"
                             "        MaxBreakChars = 3\n"
                             "      end\n"
                             "    end\n"
                             "  end\n"
                             "end\n")
                             .arg(StoredValues(120, 150, 50, 800));
    TForm form(nullptr);
    ReadFormText(&form, text, QStringLiteral("print.form"));

    // The cast gives null both for a name that isn't found and for an object of another class, so
    // the assertion below has to come before the first use. The pointers are borrowed from the
    // form and must not outlive it.
    auto* report = dynamic_cast<TRororAvu*>(form.FindComponent(QStringLiteral("Report")));
    auto* band = dynamic_cast<TQRBand*>(form.FindComponent(QStringLiteral("Title")));
    auto* heading = dynamic_cast<TQRLabel*>(form.FindComponent(QStringLiteral("Heading")));
    auto* notes = dynamic_cast<TQRMemo*>(form.FindComponent(QStringLiteral("Notes")));
    ASSERT_TRUE(report && band && heading && notes);
    EXPECT_EQ(report->Units(), TQRUnit::MM);
    EXPECT_EQ(report->ReportTitle, u"Bill");
    EXPECT_DOUBLE_EQ(double(report->Page()->TopMargin()), 15);
    EXPECT_EQ(band->Parent(), report);
    EXPECT_EQ(band->BandType(), rbTitle);
    // One pixel at 96 per inch is 25.4 / 96 = 0.265 mm, so the tolerance allows an error of one
    // pixel: 40 mm is 151.2 pixels, and 151 pixels give 39.95 mm.
    EXPECT_NEAR(double(band->Size()->Height()), 40, 0.27);  // a band's height goes through its pixels
    EXPECT_TRUE(band->Frame()->DrawBottom());

    EXPECT_EQ(heading->Parent(), band);
    EXPECT_EQ(heading->GetCaption(), u"請求書");
    EXPECT_EQ(heading->Font()->Name(), u"ＭＳ 明朝");
    // The stored height of -13 alone would give 10 points, from 13 x 72 / 96 = 9.75.
    EXPECT_EQ(heading->Font()->Size(), 20);  // FontSize, applied after loading
    EXPECT_EQ(heading->Alignment(), taCenter);
    EXPECT_EQ(heading->VerticalAlignment(), tlCenter);
    EXPECT_FALSE(heading->AutoSize());
    EXPECT_FALSE(heading->WordWrap());
    EXPECT_FALSE(heading->Transparent());
    EXPECT_EQ(heading->Color(), clYellow);
    EXPECT_EQ(heading->XLColumn, 2);
    EXPECT_TRUE(heading->ActiveInPreview);
    // The native lengths 150, 50, 800 and 120 come back in millimetres without pixel rounding: 15
    // mm would be 56.7 pixels, so a trip through whole pixels would fail these exact comparisons.
    EXPECT_DOUBLE_EQ(double(heading->Size()->Left()), 15);
    EXPECT_DOUBLE_EQ(double(heading->Size()->Top()), 5);
    EXPECT_DOUBLE_EQ(double(heading->Size()->Width()), 80);
    EXPECT_DOUBLE_EQ(double(heading->Size()->Height()), 12);

    // The text ends each line with CR LF, the last one included.
    EXPECT_EQ(notes->Lines()->Text(), QStringLiteral("first line\r\nsecond line\r\n"));
    EXPECT_TRUE(notes->FullJustify());
    EXPECT_TRUE(notes->AutoStretch());
    EXPECT_EQ(notes->MaxBreakChars(), 3);
    EXPECT_DOUBLE_EQ(double(notes->Size()->Width()), 100);

    // On a stored page (96 pixels per inch) 20 points are 27 pixels.
    int printedSize = 0, printedHeight = 0;
    // The handler runs while the label prints, when the canvas already carries the label's font.
    // It holds references to the two locals, so they must outlive every print; their initial 0
    // would show that it was never called.
    heading->OnPrint = [&](TObject*, UnicodeString& value) {
        TCanvas* canvas = heading->QRPrinter()->GetCanvas();
        printedSize = canvas->Font()->Size();
        printedHeight = canvas->Font()->Height();
        EXPECT_EQ(value, u"請求書");
    };
    report->Prepare();
    EXPECT_EQ(printedSize, 20);
    // 20 x 96 / 72 = 26.67 rounds to 27; the minus sign marks a character height, as opposed to a
    // cell height.
    EXPECT_EQ(printedHeight, -27);
    EXPECT_EQ(report->QRPrinter()->PageCount(), 1);
}

// Zero counts as no stored size, so the font's own height stands: 16 x 72 / 96 = 12 points
// exactly. The label sits directly on the form, as loading needs neither a band nor a report.
TEST(LabelForm, AStoredFontSizeOfZeroLeavesTheFont)
{
    TForm form(nullptr);
    ReadFormText(&form,
                 QStringLiteral("object F: TForm\n"
                                "  object L: TQRLabel\n"
                                "    Font.Height = -16\n"
                                "    FontSize = 0\n"
                                "  end\n"
                                "end\n"),
                 QStringLiteral("f.form"));
    auto* label = dynamic_cast<TQRLabel*>(form.FindComponent(QStringLiteral("L")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Font()->Size(), 12);
    // The size to be stored comes from the font and not from the 0 that was read, so saving this
    // label would write 12.
    EXPECT_EQ(label->WriteFontSize(), 12);
}
