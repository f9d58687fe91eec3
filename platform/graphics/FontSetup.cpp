#include "FontSetup.h"

#include "GraphicsObjects.h"

#include <QFont>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <vector>

namespace {

struct FaceRule {
    const char* face;    // as documents name it (UTF-8)
    const char* family;  // installed family that draws it
};

// Both the full-width names that documents store and the ASCII names other programs ask for.
constexpr FaceRule faceRules[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},
    {"ＭＳ 明朝", "IPAMincho"},        {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS PMincho", "IPAPMincho"},
    // Reports outside Japanese locales write in Arial; Liberation Sans has its metrics, so text
    // keeps its widths and line breaks.
    {"Arial", "Liberation Sans"},
    // The face of design-view rulers and band labels, drawn at 6 points.
    {"Small Fonts", "Liberation Sans"},
};

QByteArray rulesXml()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    for (const FaceRule& rule : faceRules) {
        xml += "  <match target=\"pattern\">\n"
               "    <test qual=\"any\" name=\"family\"><string>";
        xml += rule.face;
        xml += "</string></test>\n"
               "    <edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>";
        xml += rule.family;
        xml += "</string></edit>\n  </match>\n";
    }
    xml += "</fontconfig>\n";
    return xml;
}

bool initialised = false;

} // namespace

void InitPlatformFonts()
{
    if (initialised)
        return;
    initialised = true;
    // Qt stops synthesising bold at 64 pixels, and no IPA face has a bold cut of its own: a bold
    // title turned regular once the page was zoomed in. Bold is synthesised at every size.
    qputenv("QT_NO_SYNTHESIZED_BOLD_LIMIT", "1");
    // Qt takes the rules as substitutes of its own, so the screen and the preview draw a document
    // face with its twin however fontconfig fares: once a font folder has changed, fontconfig's
    // next listing of fonts (the RTF export makes one) reloads its configuration from the files,
    // and the rules loaded below are gone from it.
    for (const FaceRule& rule : faceRules)
        QFont::insertSubstitution(QString::fromUtf8(rule.face), QString::fromUtf8(rule.family));
    // The system configuration first, then our rules on top, made current before Qt asks.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return;
    const QByteArray xml = rulesXml();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.constData()), FcTrue);
    FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // the current configuration keeps its own reference
}

void UseFormFaceForTheApplication()
{
    // A desktop's dialogs are in its Japanese face, the one the forms take by default; and a
    // control's widget, made before its control gives it a font, lays its first text out in a
    // face the page uses anyway rather than loading Qt's own for nothing.
    QGuiApplication::setFont(TFont().ToQFont());
}

UnicodeString MappedFontFamily(const UnicodeString& face)
{
    // Asked for each Qt font made; the rules as strings once, so an answer copies no text. Face
    // names match in any case, as Qt and fontconfig match them.
    struct Rule {
        QString face;
        QString family;
    };
    static const std::vector<Rule> rules = [] {
        std::vector<Rule> made;
        for (const FaceRule& rule : faceRules)
            made.push_back({QString::fromUtf8(rule.face), QString::fromUtf8(rule.family)});
        return made;
    }();
    for (const Rule& rule : rules) {
        if (face.compare(rule.face, Qt::CaseInsensitive) == 0)
            return rule.family;
    }
    return face;
}
