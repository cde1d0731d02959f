#include "fonts.h"

#include "fontfaces.h"

#include <QFontDatabase>
#include <QStringList>

// A browser offers a page no fonts of its own, so the layouts' faces come with
// the module: Debian's look-alikes of them, as on Linux, each cut to the
// characters the programs can show in it (cmake/web/Web.cmake).
namespace form {

namespace {

const fontfaces::Substitute kSubstitutes[] = {
    {"Comic Sans MS", "Comic Neue"}, {"Palatino Linotype", "P052"},     {"MS Serif", "Nimbus Roman"},
    {"Small Fonts", "Nimbus Sans"},  {"ＭＳ Ｐゴシック", "IPAPGothic"},
};

// Resources of formqt, made by add_shipped_faces().
const char *const kShippedFaces[] = {
    ":/faces/ipagp.ttf",           ":/faces/ComicNeue-Bold.otf",
    ":/faces/P052-BoldItalic.otf", ":/faces/NimbusRoman-Bold.otf",
    ":/faces/NimbusSans-Bold.otf",
};

} // namespace

QString japaneseFace() { return QStringLiteral("IPAPGothic"); }

void beginReadingFontConfiguration() {}
void endReadingFontConfiguration() {}

QString fontfaces::faceFor(const QString &family)
{
    for (const Substitute &substitute : kSubstitutes)
        if (family == QString::fromUtf8(substitute.layoutName))
            return QString::fromUtf8(substitute.face);
    return family;
}

void fontfaces::insertSubstitutes()
{
    for (const char *face : kShippedFaces)
        QFontDatabase::addApplicationFont(QString::fromLatin1(face));
    for (const Substitute &substitute : kSubstitutes)
        QFont::insertSubstitutions(QString::fromUtf8(substitute.layoutName),
                                   {QString::fromUtf8(substitute.face), japaneseFace()});
}

} // namespace form
