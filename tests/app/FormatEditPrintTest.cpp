// What format editing leaves on paper: a PDF written right after a drag, and objects hidden or
// taken out of printing with the object popup, read back with poppler.
#include "FormatEditSupport.h"

#include "model/Catalogue.h"
#include "tests/common/PdfTools.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using apptest::EditWindow;
using namespace testsupport;

namespace {

// Gives a label a one-word text that the PDF's text shows as one word: the kind's label text,
// which the page shows.
void caption(const char* name, const char* text)
{
    const typCompoDef* def = FindCompoDef(QString::fromLatin1(name));
    Document.CurrentData().Labels[size_t(def->Id)] = QString::fromLatin1(text);
    apptest::record(name)->Caption = QString::fromLatin1(text);
    MainForm->ShowDocumentOnScreen();
}

// The box of a word on the PDF's page, or an empty box.
QRectF wordBox(const QString& pdf, const char* word)
{
    for (const PdfWord& w : PdfWords(pdf, 1))
        if (w.text == QString::fromLatin1(word))
            return w.box;
    return {};
}

constexpr double PointsPerMm = 72.0 / 25.4;

} // namespace

TEST(FormatEditPrint, APdfRightAfterADragShowsTheObjectsWhereTheyWereDropped)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    EditWindow w;
    caption("ChargedAmountLabel", "MOVED");
    caption("TELLabel", "HIDDEN");
    caption("FAXLabel", "NOPRINT");
    // Hidden and taken out of printing through the popup, in data mode.
    w.choose = QStringLiteral("NonDispObjectMenu");
    w.clickObject("TELLabel", Qt::RightButton);
    w.choose = QStringLiteral("PrintObjectMenu");
    w.clickObject("FAXLabel", Qt::RightButton);
    ASSERT_FALSE(apptest::record("TELLabel")->Visible);
    ASSERT_FALSE(apptest::record("FAXLabel")->Print);

    w.formatMode(true);
    TControl* moved = w.object("ChargedAmountLabel");
    const Extended oldLeft = apptest::record("ChargedAmountLabel")->Left;
    const Extended oldTop = apptest::record("ChargedAmountLabel")->Top;
    w.clickObject("ChargedAmountLabel");
    const QPoint start = w.inside(moved);
    w.drag(start, start + QPoint(120, 60));
    ASSERT_EQ(w.selected(), QStringList({"ChargedAmountLabel"}));

    const QString file = w.pdf(QStringLiteral("moved.pdf"));
    ASSERT_TRUE(QFileInfo::exists(file));
    const typDocCompo* rec = apptest::record("ChargedAmountLabel");
    EXPECT_GT(rec->Left, oldLeft + 20);
    EXPECT_GT(rec->Top, oldTop + 10);
    const QRectF box = wordBox(file, "MOVED");
    ASSERT_FALSE(box.isEmpty()) << PdfPageText(file, 1).toStdString();
    // The word lies inside the dropped box, not the old one.
    EXPECT_GE(box.left(), double(rec->Left) * PointsPerMm - 2);
    EXPECT_LE(box.right(), double(rec->Left + rec->Width) * PointsPerMm + 2);
    EXPECT_GE(box.top(), double(rec->Top) * PointsPerMm - 2);
    EXPECT_LE(box.bottom(), double(rec->Top + rec->Height) * PointsPerMm + 2);
    // Hidden and unprintable objects are not on the paper.
    EXPECT_TRUE(wordBox(file, "HIDDEN").isEmpty());
    EXPECT_TRUE(wordBox(file, "NOPRINT").isEmpty());
}
