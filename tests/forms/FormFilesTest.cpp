// Every form description shipped in forms/ loads, and the sample renders.
#include "controls/PageControlClasses.h"
#include "platform/gui/ClassRegistry.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/StdCtrls.h"
#include "report/preview/QRStandardPreview.h"
#include "report/tools/QRReportClasses.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {


// The sample form with its handlers.
class TSampleForm : public TForm {
public:
    // The handlers and the field are registered before LoadDescription because the load looks them
    // up by name. Doing this in the constructor body also means the member initializers have
    // already run, so the null given to NameEdit cannot overwrite the pointer that the load
    // stores.
    explicit TSampleForm(TComponent* owner) : TForm(owner)
    {
        RegisterHandler("FormCreate", &TSampleForm::FormCreate);
        RegisterHandler("NameEditChange", &TSampleForm::NameEditChange);
        RegisterField("NameEdit", NameEdit);
        LoadDescription("SampleForm");
    }
    TEdit* NameEdit = nullptr;
    int created = 0;
    int changes = 0;

private:
    void FormCreate(TObject*) { ++created; }
    void NameEditChange(TObject*) { ++changes; }
};

} // namespace

TEST(FormFiles, EveryDescriptionParsesAndNamesKnownClasses)
{
    // The classes have to be registered before the lookups below, as ClassRegistry::Find is
    // expected to know every class that a form names.
    RegisterPageControlClasses();
    RegisterReportFormClasses();
    RegisterStandardPreviewWindow();
    const QStringList files = QDir(":/forms").entryList({"*.form"});
    // An empty list would let the loop pass without checking a single form.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        QFile f(":/forms/" + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const FormObject root = ParseFormText(QString::fromUtf8(f.readAll()), file);
        // The check is held in a std::function captured by reference so that it can call itself.
        // It looks up children at every depth but not the root's own class.
        std::function<void(const FormObject&)> check = [&](const FormObject& o) {
            for (const FormObject& child : o.children) {
                EXPECT_NE(ClassRegistry::Find(child.className), nullptr) << file.toStdString() << ": " << child.className.toStdString();
                check(child);
            }
        };
        check(root);
    }
}

TEST(FormFiles, SampleFormLoadsBindsAndRenders)
{
    TSampleForm form(nullptr);
    // FormCreate has already run once by the time the constructor returns.
    EXPECT_EQ(form.created, 1);
    EXPECT_EQ(form.Caption(), u"請求書 sample");
    EXPECT_TRUE(form.KeyPreview());
    ASSERT_NE(form.NameEdit, nullptr);
    form.NameEdit->SetText("株式会社");
    // Exactly one change also means that loading the description raised no NameEditChange of its
    // own.
    EXPECT_EQ(form.changes, 1);
    auto* header = dynamic_cast<TPanel*>(form.FindComponent("HeaderPanel"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Font()->Name(), u"ＭＳ 明朝");
    EXPECT_TRUE(header->Font()->Style().Contains(fsBold));
    auto* page = dynamic_cast<TPanel*>(form.FindComponent("PagePanel"));
    EXPECT_EQ(page->Color(), clWhite);
    EXPECT_EQ(page->ControlCount(), 3);
    auto* label = dynamic_cast<TLabel*>(form.FindComponent("NameLabel"));
    EXPECT_EQ(label->Parent(), page);
    EXPECT_EQ(label->Font()->Name(), u"ＭＳ Ｐゴシック");  // follows the form's font
    auto* line = dynamic_cast<TShape*>(form.FindComponent("Underline"));
    EXPECT_EQ(line->Pen()->Color(), clGray);
    EXPECT_EQ(line->Brush()->Style(), bsClear);

    form.Show();
    const QImage img = form.Widget()->grab().toImage();
    if (const QString folder = testsupport::picturesFolder(); !folder.isEmpty())
        img.save(folder + "/sample-form.png");
    // The page panel is white inside its bevel; the underline's outline is grey on row 88.
    EXPECT_EQ(img.pixelColor(150, 150), QColor(Qt::white));
    // With the bevel and the clear brush, rows 88 and 89 at column 108 are outline, and row 90
    // shows the panel's white through the shape.
    EXPECT_EQ(img.pixelColor(8 + 100, 48 + 40), ToQColor(clGray));
    EXPECT_EQ(img.pixelColor(8 + 100, 48 + 41), ToQColor(clGray));
    EXPECT_EQ(img.pixelColor(8 + 100, 48 + 42), QColor(Qt::white));
    // The header caption is drawn: dark ink somewhere in the middle of the header.
    bool ink = false;
    // Both loop conditions test ink, so the scan ends at the first dark pixel.
    for (int x = 130; x < 190 && !ink; ++x)
        for (int y = 10; y < 32 && !ink; ++y)
            ink = img.pixelColor(x, y).lightness() < 80;
    EXPECT_TRUE(ink);
}
