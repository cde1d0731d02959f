#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

// The layouts were drawn on a Japanese Windows, so most of their faces are
// Windows' own. A Windows without the Japanese fonts (and Wine) lacks the
// gothic; the programs then register IPAPGothic, shipped beside them in
// fonts/, so that no Japanese text is boxes.
namespace form {

namespace {

struct FontSubstitute {
    const char *layoutName;
    const char *windowsFace; // tried before the Japanese face
};

const FontSubstitute kSubstitutes[] = {
    // Windows still has both, but as bitmap faces at a few sizes, which Qt
    // does not draw: their TrueType kin serve.
    {"MS Serif", "Times New Roman"},
    {"Small Fonts", "Arial"},
    // The name a Windows in another language gives the gothic.
    {"ＭＳ Ｐゴシック", "MS PGothic"},
};

constexpr const char *kLayoutGothic = "ＭＳ Ｐゴシック";
constexpr const char *kShippedGothic = "IPAPGothic";
constexpr const char *kShippedGothicFile = "/fonts/ipagp.ttf";

QString g_japaneseFace = QString::fromUtf8(kLayoutGothic);

// The gothic of the layouts, or the shipped one where Windows has none; the
// layout's name if neither is there, so that Windows' own font fallback
// chooses.
QString findJapaneseFace()
{
    for (const char *name : {kLayoutGothic, "MS PGothic"})
        if (QFontDatabase::hasFamily(QString::fromUtf8(name)))
            return QString::fromUtf8(name);
    const QString file = QCoreApplication::applicationDirPath() + QString::fromLatin1(kShippedGothicFile);
    const int id = QFontDatabase::addApplicationFont(file);
    if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(QString::fromLatin1(kShippedGothic)))
        return QString::fromLatin1(kShippedGothic);
    return QString::fromUtf8(kLayoutGothic);
}

} // namespace

QString japaneseFace() { return g_japaneseFace; }

void installFontSubstitutes()
{
    g_japaneseFace = findJapaneseFace();
    for (const FontSubstitute &substitute : kSubstitutes)
        QFont::insertSubstitutions(QString::fromUtf8(substitute.layoutName),
                                   {QString::fromUtf8(substitute.windowsFace), japaneseFace()});
    for (const char *name : {"Comic Sans MS", "Palatino Linotype"})
        QFont::insertSubstitution(QString::fromUtf8(name), japaneseFace());

    // Windows' dialog face has no Japanese glyphs outside a Japanese Windows;
    // captions and messages in Japanese then take the Japanese face.
    QFont defaultFont = QApplication::font();
    QStringList families = defaultFont.families();
    if (families.isEmpty())
        families << defaultFont.family();
    if (!families.contains(japaneseFace()))
        families << japaneseFace();
    defaultFont.setFamilies(families);
    QApplication::setFont(defaultFont);
}

namespace {

// The face a layout family is drawn in: the family where Windows has it, else
// its TrueType kin, else the Japanese face, named directly as on Linux; the
// substitutes stay for the glyphs a face lacks.
QString faceFor(const QString &family)
{
    if (QFontDatabase::hasFamily(family))
        return family;
    for (const FontSubstitute &substitute : kSubstitutes)
        if (family == QString::fromUtf8(substitute.layoutName)
            && QFontDatabase::hasFamily(QString::fromUtf8(substitute.windowsFace)))
            return QString::fromUtf8(substitute.windowsFace);
    return japaneseFace();
}

} // namespace

QFont layoutFont(const QString &family, double points, int style)
{
    QFont font(faceFor(family));
    font.setPointSizeF(points);
    font.setBold(style & Bold);
    font.setItalic(style & Italic);
    return font;
}

QFont defaultLayoutFont() { return layoutFont(QString::fromUtf8(kLayoutGothic), 9); }

} // namespace form
