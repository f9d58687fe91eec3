// A form description holding all the page controls loads, binds its handlers and renders.
#include "PageControlTestSupport.h"

#include "controls/BorderEdit.h"
#include "controls/ImageControl.h"
#include "controls/PageControlClasses.h"
#include "controls/PaintPanel.h"
#include "controls/WinLabel.h"
#include "controls/WinShape.h"
#include "platform/gui/Forms.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace pagetest;

namespace {

// The form registers its classes, handlers and fields by name and then loads a description that
// refers to them. The tests read the outcome through the bound pointers and the counters.
class TPageControlsSample : public TForm {
public:
    explicit TPageControlsSample(TComponent* owner) : TForm(owner)
    {
        RegisterPageControlClasses();
        RegisterHandler("FormCreate", &TPageControlsSample::FormCreate);
        RegisterHandler("BasePanelFileDrop", &TPageControlsSample::BasePanelFileDrop);
        RegisterHandler("MainPanelLeftChange", &TPageControlsSample::MainPanelLeftChange);
        RegisterHandler("NameEditChange", &TPageControlsSample::NameEditChange);
        RegisterHandler("MoneyEditDispStr", &TPageControlsSample::MoneyEditDispStr);
        RegisterField("MainPanel", MainPanel);
        RegisterField("NameEdit", NameEdit);
        RegisterField("MoneyEdit", MoneyEdit);
        RegisterField("TitleLabel", TitleLabel);
        RegisterField("Underline", Underline);
        RegisterField("LogoImage", LogoImage);
        // Loading comes last because the description's names are matched against what was
        // registered above. FormCreate has also run by the time the constructor returns.
        LoadDescription(testsupport::sourcePath(QStringLiteral("forms/PageControlsSample.form")));
    }
    // Each pointer stays null unless loading binds it, so a null here afterwards means the field
    // was not bound.
    TPaintPanel* MainPanel = nullptr;
    TBorderEdit* NameEdit = nullptr;
    TBorderEdit* MoneyEdit = nullptr;
    TWinLabel* TitleLabel = nullptr;
    TWinShape* Underline = nullptr;
    TImageControl* LogoImage = nullptr;
    // These initialisers run before the constructor's body, so counts made while the description
    // loads are not reset.
    int created = 0, leftChanges = 0, changes = 0, dispStrs = 0;

private:
    // Uses LogoImage, so the fields must already be bound when this runs. The local bitmap may go
    // away afterwards because the image box keeps its own copy.
    void FormCreate(TObject*)
    {
        ++created;
        TBitmap logo;
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor(Qt::red));
        logo.SetImage(img);
        LogoImage->AssignPicture(&logo);
    }
    void BasePanelFileDrop(TObject*, TStrings*) {}
    void MainPanelLeftChange(TObject*) { ++leftChanges; }
    void NameEditChange(TObject*) { ++changes; }
    // The string is passed by reference, so the trimmed text replaces the one to be displayed.
    void MoneyEditDispStr(TObject*, UnicodeString& s) { ++dispStrs; s = s.trimmed(); }
};

} // namespace

TEST(PageControlsForm, LoadsBindsAndRenders)
{
    TPageControlsSample form(nullptr);
    EXPECT_EQ(form.created, 1);
    // Stops the test here if a binding failed, since the lines below dereference these pointers.
    ASSERT_TRUE(form.MainPanel && form.NameEdit && form.MoneyEdit && form.TitleLabel && form.Underline && form.LogoImage);
    EXPECT_DOUBLE_EQ(form.MainPanel->Zoom3D, 1.0);
    EXPECT_EQ(form.TitleLabel->Font()->Name(), u"ＭＳ 明朝");
    EXPECT_EQ(form.TitleLabel->Pen()->Color(), clGray);
    EXPECT_EQ(form.NameEdit->NoCaption(), u"<会社名>");
    EXPECT_EQ(form.NameEdit->NoCaptionPen()->Style(), psDot);
    EXPECT_EQ(form.MoneyEdit->Alignment(), taRightJustify);
    EXPECT_EQ(form.MoneyEdit->GetDispStr(), u"12345");
    EXPECT_GT(form.dispStrs, 0);
    EXPECT_EQ(form.Underline->Shape(), wsHorLine);
    EXPECT_EQ(form.LogoImage->Zoom(), 100);
    // Assigning the value it already has still counts as a change. The total of exactly 1 also
    // shows that loading added nothing to the counter.
    form.MainPanel->SetLeft(form.MainPanel->Left());
    EXPECT_EQ(form.leftChanges, 1);
}

TEST(PageControlsForm, PictureShowsEveryControl)
{
    TPageControlsSample form(nullptr);
    form.Show();
    const QImage img = form.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    savePicture(img, "page-controls-form.png");
    const QPoint page(10, 10);
    auto at = [&](int x, int y) { return img.pixelColor(page + QPoint(x, y)); };
    EXPECT_EQ(at(100, 8), ToQColor(clGray));                 // the title's border
    // The area starts two pixels in from the border sampled above, so the border cannot pass for
    // the caption.
    EXPECT_FALSE(inkBounds(img, clWhite, QRect(page + QPoint(102, 10), QSize(136, 24))).isNull());  // its caption
    EXPECT_EQ(at(8, 48), ToQColor(clSilver));                // the year placeholder's dotted frame
    EXPECT_EQ(at(50, 101), QColor(Qt::black));               // the underline, row 1 of 2
    EXPECT_EQ(at(50, 100), QColor(Qt::white));
    EXPECT_FALSE(boundsOfColor(img, clMoneyGreen, QRect(page + QPoint(8, 72), QSize(200, 24))).isNull());  // placeholder
    EXPECT_EQ(at(8, 120), QColor(Qt::black));                // the money field's frame
    EXPECT_EQ(at(28, 121), QColor(Qt::black));               // first separator (dotted, on at row 1)
    EXPECT_EQ(at(240, 48), QColor(Qt::black));               // the logo's dotted frame
    // Uncentred, the 40 x 30 logo would cover columns 0 to 39 and rows 0 to 29, and offset (45,
    // 45) would miss it.
    EXPECT_EQ(at(240 + 45, 48 + 45), QColor(Qt::red));       // the logo, centred
    EXPECT_EQ(at(240 + 20, 48 + 45), QColor(Qt::white));
}
