#include "PdfFaceFiles.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

namespace {

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

PdfFaceLocator& locatorInUse()
{
    static PdfFaceLocator locator;
    return locator;
}

// Answers are kept for the life of the process: fontconfig's matching costs far more than a
// page's text, and installed fonts do not change while a document is written.
std::map<UnicodeString, PdfFaceFile>& known()
{
    static std::map<UnicodeString, PdfFaceFile> faces;
    return faces;
}

// fontconfig's best match for the family, kept only when it is that family: fontconfig always
// offers some face, and another one would not have the metrics the page was laid out with.
PdfFaceFile fontconfigFace(const UnicodeString& family)
{
    PdfFaceFile face;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return face;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        bool sameFamily = false;
        FcChar8* matched = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &matched) == FcResultMatch; ++i) {
            if (QString::fromUtf8(reinterpret_cast<const char*>(matched)).compare(family, Qt::CaseInsensitive) == 0)
                sameFamily = true;
        }
        FcChar8* file = nullptr;
        int index = 0;
        if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            face.path = QFile::decodeName(reinterpret_cast<const char*>(file));
            face.index = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return face;
}

// The PDF font name without its style suffix, in the spelling libharu and the collector share.
QString baseName(const UnicodeString& pdfFontName)
{
    QString name = pdfFontName.section(QLatin1Char(','), 0, 0);
    name.replace(QLatin1String("Mincyo"), QLatin1String("Mincho"));
    return name;
}

} // namespace

UnicodeString PdfFamilyOfFont(const UnicodeString& pdfFontName)
{
    const QString name = baseName(pdfFontName);
    if (name == QLatin1String("MS-Mincho"))
        return QStringLiteral("IPAMincho");
    if (name == QLatin1String("MS-PMincho"))
        return QStringLiteral("IPAPMincho");
    if (name == QLatin1String("MS-Gothic"))
        return QStringLiteral("IPAGothic");
    if (name == QLatin1String("MS-PGothic"))
        return QStringLiteral("IPAPGothic");
    return {};
}

bool PdfFontIsProportional(const UnicodeString& pdfFontName)
{
    const QString name = baseName(pdfFontName);
    return name == QLatin1String("MS-PMincho") || name == QLatin1String("MS-PGothic");
}

PdfFaceFile FindPdfFaceFile(const UnicodeString& family)
{
    const std::lock_guard<std::mutex> guard(lock());
    const auto found = known().find(family);
    if (found != known().end())
        return found->second;
    const PdfFaceFile face = locatorInUse() ? locatorInUse()(family) : fontconfigFace(family);
    known()[family] = face;
    return face;
}

PdfFaceLocator SetPdfFaceLocator(PdfFaceLocator locator)
{
    const std::lock_guard<std::mutex> guard(lock());
    known().clear();
    std::swap(locatorInUse(), locator);
    return locator;
}
