#include "fonts.h"

#include "fontfaces.h"

#include <QCoreApplication>
#include <QFontDatabase>

// The layouts were drawn on a Japanese Windows, so most of their faces are
// Windows' own. A Windows without the Japanese fonts (and Wine) lacks the
// gothic; the programs then register IPAPGothic, shipped beside them in
// fonts/, so that no Japanese text is boxes.
namespace form {

namespace {

// Windows' face, tried before the Japanese face.
const fontfaces::Substitute kSubstitutes[] = {
    // Windows still has both, but as bitmap faces at a few sizes, which Qt
    // does not draw: their TrueType kin serve.
    {"MS Serif", "Times New Roman"},
    {"Small Fonts", "Arial"},
    // The name a Windows in another language gives the gothic.
    {"ＭＳ Ｐゴシック", "MS PGothic"},
};

using fontfaces::kLayoutGothic;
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

void beginReadingFontConfiguration() {}
void endReadingFontConfiguration() {}

void fontfaces::insertSubstitutes()
{
    g_japaneseFace = findJapaneseFace();
    for (const Substitute &substitute : kSubstitutes)
        QFont::insertSubstitutions(QString::fromUtf8(substitute.layoutName),
                                   {QString::fromUtf8(substitute.face), japaneseFace()});
    for (const char *name : {"Comic Sans MS", "Palatino Linotype"})
        QFont::insertSubstitution(QString::fromUtf8(name), japaneseFace());
}

// The family where Windows has it, else its TrueType kin, else the Japanese
// face, named directly as on Linux; the substitutes stay for the glyphs a
// face lacks.
QString fontfaces::faceFor(const QString &family)
{
    if (QFontDatabase::hasFamily(family))
        return family;
    for (const Substitute &substitute : kSubstitutes)
        if (family == QString::fromUtf8(substitute.layoutName)
            && QFontDatabase::hasFamily(QString::fromUtf8(substitute.face)))
            return QString::fromUtf8(substitute.face);
    return japaneseFace();
}

} // namespace form
