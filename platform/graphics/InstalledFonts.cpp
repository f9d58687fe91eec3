/*
 * Builds two separate font lists. InstalledFontFamilies asks fontconfig, takes fixed pitch from
 * the spacing and guesses the rest from the name, then appends a fixed table of document faces.
 * FontFamilyNames asks Qt instead and returns bare names, cleaned, sorted and without repeats.
 */
#include "InstalledFonts.h"

#include <QFontDatabase>
#include <QRegularExpression>

#include <fontconfig/fontconfig.h>

namespace {

// Fontconfig says nothing about serifs, so the family's own name decides.
int familyFromName(const UnicodeString& name)
{
    static const char* const serifWords[] = {"Serif", "Mincho", "Roman", "Times", "Georgia", "Song", "Ming", "明朝"};
    static const char* const sansWords[] = {"Sans", "Gothic", "Arial", "Helvetica", "Verdana", "ゴシック"};
    // Tested before the serif words, because a name such as "MS Sans Serif" also contains "Serif"
    // and would come out as 1.
    if (name.contains(QStringLiteral("Sans"), Qt::CaseInsensitive))
        return 2;
    for (const char* w : serifWords)
        if (name.contains(QString::fromUtf8(w), Qt::CaseInsensitive))
            return 1;
    for (const char* w : sansWords)
        if (name.contains(QString::fromUtf8(w), Qt::CaseInsensitive))
            return 2;
    return 0;
}

} // namespace

std::vector<TInstalledFontFamily> InstalledFontFamilies()
{
    std::vector<TInstalledFontFamily> result;
    // An empty pattern matches every font; the object set limits what is reported to family and
    // spacing.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
                continue;
            // The family string belongs to the font set, so it is copied before the set is
            // destroyed.
            const UnicodeString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
            // Stays proportional when the font states no spacing.
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(fonts->fonts[i], FC_SPACING, 0, &spacing);
            result.push_back({name, spacing == FC_MONO ? 3 : familyFromName(name)});
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    static const struct {
        const char16_t* name;
        int family;
    } documentFaces[] = {
        {u"ＭＳ ゴシック", 3}, {u"MS Gothic", 3}, {u"ＭＳ Ｐゴシック", 2}, {u"MS PGothic", 2},
        {u"ＭＳ 明朝", 1},     {u"MS Mincho", 1}, {u"ＭＳ Ｐ明朝", 1},     {u"MS PMincho", 1},
    };
    // Added even when fontconfig gave no list, so the result is never empty.
    for (const auto& face : documentFaces)
        result.push_back({QString::fromUtf16(face.name), face.family});
    return result;
}

QStringList FontFamilyNames()
{
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\[\\]]*\\]$"));
    QStringList names;
    for (QString family : QFontDatabase::families()) {
        family.remove(foundry);
        names << family;
    }
    names.sort(Qt::CaseInsensitive);
    // Works only after the foundry is stripped: until then, two foundries' families of one name
    // are still different strings.
    names.removeDuplicates();
    return names;
}
