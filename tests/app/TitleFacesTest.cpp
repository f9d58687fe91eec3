// A title's face and style as the user chose them, on the page at every zoom and in the preview:
// the face through the font dialog as a user picks it, the screen grabbed to pictures and read
// back for the resolved face and the weight of its strokes.
#include "FormatEditSupport.h"
#include "ModalTestSupport.h"

#include "model/Catalogue.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/MetafileEnum.h"
#include "platform/gui/FontDialog.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRPreview.h"
#include "report/preview/QRStandardPreview.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstring>

using apptest::EditWindow;

namespace titlefaces {

const QString Mincho = QStringLiteral("ＭＳ 明朝");

// Fontconfig's configuration as it is after a reload from the files, which it makes by itself
// once a font folder has changed while the program runs: the program's own rules are gone from
// it. The configuration before comes back at the end.
class ReloadedFontConfig {
public:
    ReloadedFontConfig() : before_(FcConfigReference(nullptr))
    {
        FcConfig* reloaded = FcInitLoadConfigAndFonts();
        FcConfigSetCurrent(reloaded);
        FcConfigDestroy(reloaded);
    }
    ~ReloadedFontConfig()
    {
        FcConfigSetCurrent(before_);
        FcConfigDestroy(before_);
    }
    ReloadedFontConfig(const ReloadedFontConfig&) = delete;
    ReloadedFontConfig& operator=(const ReloadedFontConfig&) = delete;

private:
    FcConfig* before_;
};

// What the title looked like on one road.
struct TitleShot {
    QString family;   // the family the drawing font resolved to
    bool bold = false;
    double ink = 0;   // the title's ink, in fully black pixels
    int pixelSize = 0;
};

// The ink of a picture read back from its file: the darkness of every pixel summed.
double inkOfFile(const QString& file, const QRect& area = QRect())
{
    QImage image(file);
    if (!area.isNull())
        image = image.copy(area);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - qGray(image.pixel(x, y));
    return sum / 255;
}

// Picks the title's face and style in the font dialog, the title selected in format mode.
void chooseTitleFont(EditWindow& w, const QString& face, bool bold)
{
    TScopedFontDialogHandler fonts([&](TFont& font) {
        font.SetName(face);
        font.SetStyle(bold ? TFontStyles() << fsBold : TFontStyles());
        return true;
    });
    w.formatMode(true);
    w.clickObject("BillLabel");
    QTest::mouseClick(w.form->FontBtn->Parent()->Widget(), Qt::LeftButton, {},
                      QPoint(w.form->FontBtn->Left() + 5, w.form->FontBtn->Top() + 5));
    w.formatMode(false);
}

// The title on the page at a zoom step, grabbed to a file and read back.
TitleShot titleOnPage(EditWindow& w, const QString& zoom, const QString& file)
{
    EXPECT_NE(w.chooseMenu({QStringLiteral("表示(&V)"), QStringLiteral("ズーム(&Z)"), zoom}), nullptr) << zoom.toStdString();
    auto* title = dynamic_cast<TWinLabel*>(w.object("BillLabel"));
    TitleShot shot;
    if (!title)
        return shot;
    const QFont font = title->Font()->ToQFont();
    const QFontInfo info(font);
    shot.family = info.family();
    shot.bold = info.bold();
    shot.pixelSize = info.pixelSize();
    title->Widget()->grab().save(file, "PNG");
    shot.ink = inkOfFile(file);
    return shot;
}

// The font records of a page that name a face: face, height and weight as the page stores them.
struct PageFont {
    QString face;
    int height = 0;
    int weight = 0;
};

std::vector<PageFont> pageFonts(const TMetafile& page)
{
    std::vector<PageFont> fonts;
    constexpr std::uint32_t createFont = 82;  // EMR_EXTCREATEFONTINDIRECTW
    EnumEnhMetaFile(page, [&](const TEnhMetaRecord& r) {
        if (r.Type != createFont || r.Size < 12 + 92)
            return true;
        PageFont f;
        std::int32_t height = 0, weight = 0;
        std::memcpy(&height, r.Data + 12, 4);
        std::memcpy(&weight, r.Data + 12 + 16, 4);
        char16_t name[32] = {};
        std::memcpy(name, r.Data + 12 + 28, sizeof name);
        f.face = QString::fromUtf16(name, qsizetype(std::char_traits<char16_t>::length(name)));
        f.height = height;
        f.weight = weight;
        fonts.push_back(f);
        return true;
    });
    return fonts;
}

// The title in the preview the tool bar's print button opens: the shown page grabbed to a file
// and the title's box read back; the face is the one the page's font record resolves to at the
// size the preview draws it.
TitleShot titleInPreview(EditWindow& w, const QString& file)
{
    TitleShot shot;
    const typDocCompo* record = apptest::record("BillLabel");
    apptest::whileModal<TQRStandardPreview>([&] { w.click(w.form->PrintBtn); }, [&](TQRStandardPreview* preview) {
        TQRPreviewImage* image = preview->QRPreview->PreviewImage();
        const std::unique_ptr<TMetafile> page = preview->QRPrinter()->GetPage(1);
        // The page is drawn on its scroll box's window, where it lies.
        image->Parent()->Widget()->grab(QRect(image->Left(), image->Top(), image->Width(), image->Height())).save(file, "PNG");
        const double scaleX = image->Width() / (preview->QRPrinter()->PaperWidthValue() / 10.0);
        const double scaleY = image->Height() / (preview->QRPrinter()->PaperLengthValue() / 10.0);
        const double pad = 2;  // millimetres around the title's box
        const QRect box(int((record->Left - pad) * scaleX), int((record->Top - pad) * scaleY),
                        int((record->Width + 2 * pad) * scaleX), int((record->Height + 2 * pad) * scaleY));
        shot.ink = inkOfFile(file, box);
        for (const PageFont& f : page ? pageFonts(*page) : std::vector<PageFont>()) {
            if (f.face != record->Font.Name)
                continue;
            // The page's heights are in its own units: drawn at the preview's scale.
            TFont drawn;
            drawn.SetName(f.face);
            drawn.SetHeight(-std::max(1, int(std::lround(std::abs(f.height) * image->Height() / double(page->Height())))));
            drawn.SetStyle(f.weight >= 600 ? TFontStyles() << fsBold : TFontStyles());
            const QFontInfo info(drawn.ToQFont());
            shot.family = info.family();
            shot.bold = info.bold();
            shot.pixelSize = info.pixelSize();
        }
    });
    return shot;
}

} // namespace titlefaces

using namespace titlefaces;

TEST(TitleFaces, AMinchoBoldTitleIsBoldMinchoAtEveryZoomAndInThePreviewAfterAFontFolderChanged)
{
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("IPAMincho")))
        GTEST_SKIP() << "IPAMincho is not installed (fonts-ipafont-mincho)";
    const ReloadedFontConfig reloaded;
    EditWindow w;
    struct Road {
        const char* name;
        QString zoom;  // empty: the preview
    };
    const Road roads[] = {{"100 %", QStringLiteral("100%")}, {"200 %", QStringLiteral("200%")}, {"preview", QString()}};
    std::map<std::pair<bool, int>, TitleShot> shots;
    for (const bool bold : {false, true}) {
        chooseTitleFont(w, Mincho, bold);
        ASSERT_EQ(apptest::record("BillLabel")->Font.Name, Mincho);
        ASSERT_EQ(apptest::record("BillLabel")->Font.Bold, bold);
        for (int i = 0; i < 3; ++i) {
            const QString file = w.path(QStringLiteral("title-%1-%2.png").arg(bold).arg(i));
            shots[{bold, i}] = roads[i].zoom.isEmpty() ? titleInPreview(w, file) : titleOnPage(w, roads[i].zoom, file);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const TitleShot& regular = shots[{false, i}];
        const TitleShot& bold = shots[{true, i}];
        SCOPED_TRACE(roads[i].name);
        EXPECT_EQ(regular.family, QStringLiteral("IPAMincho"));
        EXPECT_EQ(bold.family, QStringLiteral("IPAMincho"));
        EXPECT_FALSE(regular.bold);
        EXPECT_TRUE(bold.bold);
        EXPECT_EQ(regular.pixelSize, bold.pixelSize);
        // Synthesised bold thickens every stroke: a third more ink at the least.
        EXPECT_GT(regular.ink, 0);
        EXPECT_GT(bold.ink, regular.ink * 1.33) << "regular " << regular.ink << " bold " << bold.ink << " at "
                                                 << bold.pixelSize << " px";
    }
}
