// The paint panel: its paint hooks around its own painting, the left-edge and visibility
// notices, and files dropped on it.
#include "PageControlTestSupport.h"

#include "tests/gui/GuiTestSupport.h"

#include "controls/PaintPanel.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace pagetest;

namespace {

// The tests rely on this geometry: the hooks fill 60 x 40 to cover the whole panel, and (59, 39)
// is its last pixel. The white colour sets the panel's own painting apart from what the hooks
// draw.
TPaintPanel* makePanel(TForm* form)
{
    auto* panel = new TPaintPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 60, 40);
    panel->SetColor(clWhite);
    return panel;
}

// sendEvent delivers before it returns, so the mime data can live on the stack. The drop is sent
// even if the enter event was not accepted, so the panel itself has to ignore drops it should not
// take.
void dropUrls(TWinControl* target, const QList<QUrl>& urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->Widget(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->Widget(), &drop);
}

} // namespace

TEST(PaintPanel, HooksDrawBeforeAndAfterThePanelsOwnPainting)
{
    ShownForm f;
    TPaintPanel* panel = makePanel(&f.form);
    std::vector<std::string> order;
    panel->OnPaint = [&](TObject* s) {
        EXPECT_EQ(s, panel);
        order.push_back("paint");
        panel->Canvas()->Brush()->SetColor(clRed);
        panel->Canvas()->FillRect(Rect(0, 0, 60, 40));
    };
    panel->OnPaintAfter = [&](TObject* s) {
        EXPECT_EQ(s, panel);
        order.push_back("after");
        panel->Canvas()->Brush()->SetColor(clBlue);
        panel->Canvas()->FillRect(Rect(0, 0, 10, 10));
    };

    // The inherited panel painting covers what OnPaint drew; OnPaintAfter stays.
    QImage img = grab(panel);
    // Checked before the second grab, which would run the hooks again and add to the list. One
    // grab gives exactly one call of each hook.
    EXPECT_EQ(order, (std::vector<std::string>{"paint", "after"}));
    EXPECT_EQ(img.pixelColor(30, 20), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(59, 39), ToQColor(ColorToRGB(clBtnShadow)));  // the raised bevel

    // Without its own painting, only the hooks draw.
    panel->SetDefaultPaint(false);
    img = grab(panel);
    // With the panel's own painting off, the red fill survives right up to the corner where the
    // bevel was, and the blue 10 x 10 square still lies on top.
    EXPECT_EQ(img.pixelColor(30, 20), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(59, 39), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::blue));
}

TEST(PaintPanel, ActiveLookIsADottedWhiteOutlineFilledWithTheColour)
{
    ShownForm f;
    TPaintPanel* panel = makePanel(&f.form);
    panel->SetColor(clNavy);
    panel->SetActive(true);
    const QImage img = grab(panel);
    savePicture(img, "paint-panel-active.png");
    // The dots run three on, three off: columns 0 to 2 are white, 3 to 5 show the navy fill, 6 to
    // 8 are white again.
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(img.pixelColor(x, 0), (x % 6) < 3 ? QColor(Qt::white) : ToQColor(clNavy)) << x;
    EXPECT_EQ(img.pixelColor(30, 20), ToQColor(clNavy));
    // The canvas's pen and brush are given back (the font is not).
    EXPECT_EQ(panel->Canvas()->Pen()->Style(), psSolid);
}

TEST(PaintPanel, LeftAndVisibilityNoticesFireOnEveryAssignment)
{
    ShownForm f;
    TPaintPanel* panel = makePanel(&f.form);
    std::vector<std::string> log;
    // Attached after makePanel has set the bounds, so that first placement is not logged. Left()
    // already returns the new value inside the handler.
    panel->OnLeftChange = [&](TObject* s) {
        EXPECT_EQ(s, panel);
        log.push_back("left " + std::to_string(panel->Left()));
    };
    // This notice comes before the change, so Visible() still gives the old state: hiding the
    // panel logs "visible was true".
    panel->OnVisibleChanging = [&](TObject* s) {
        EXPECT_EQ(s, panel);
        log.push_back(std::string("visible was ") + (panel->Visible() ? "true" : "false"));
    };
    panel->SetLeft(25);
    panel->SetLeft(25);   // unchanged: still reported
    panel->SetTop(50);    // only Left is watched
    panel->SetVisible(false);
    panel->SetVisible(true);
    EXPECT_EQ(log, (std::vector<std::string>{"left 25", "left 25", "visible was true", "visible was false"}));
}

TEST(PaintPanel, DroppedFilesReachTheHandlerWithoutFolders)
{
    ShownForm f;
    TPaintPanel* panel = makePanel(&f.form);
    QTemporaryDir dir;
    const QString a = dir.filePath("見積書.lgd"), b = dir.filePath("b.lgd");
    // Creates both as empty files on disk, so that they differ from the folder that is dropped
    // along with them.
    for (const QString& p : {a, b}) {
        QFile file(p);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::vector<QStringList> drops;
    panel->OnFileDrop = [&](TObject* s, TStrings* files) {
        EXPECT_EQ(s, panel);
        QStringList got;
        for (int i = 0; i < files->Count(); ++i)
            got << (*files)[i];
        drops.push_back(got);
    };
    dropUrls(panel, {QUrl::fromLocalFile(a)});
    EXPECT_TRUE(drops.empty());  // not registered yet

    panel->SetAcceptFiles(true);
    dropUrls(panel, {QUrl::fromLocalFile(dir.path())});
    EXPECT_TRUE(drops.empty());  // folders only: no event
    // One drop gives one event, however many files it holds. The folder is left out, while the
    // order and the duplicate are kept: b, folder, a, a arrives as b, a, a.
    dropUrls(panel, {QUrl::fromLocalFile(b), QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(a), QUrl::fromLocalFile(a)});
    // Must hold before drops[0] is read, as indexing an empty vector is undefined.
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (QStringList{b, a, a}));

    panel->OnFileDrop = nullptr;
    dropUrls(panel, {QUrl::fromLocalFile(a)});  // no handler: nothing happens
    panel->SetAcceptFiles(false);
    EXPECT_FALSE(panel->AcceptsFiles());
}
