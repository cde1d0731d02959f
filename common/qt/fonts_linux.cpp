#include "fonts.h"

#include "fontfaces.h"

#include <QFontDatabase>
#include <QHash>

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <thread>

// The layouts' Windows faces, mapped to Debian's look-alikes.
namespace form {

namespace {

std::thread g_readingConfiguration;

// The installed face, its Debian package in the comment.
const fontfaces::Substitute kSubstitutes[] = {
    {"Comic Sans MS", "Comic Neue"},   // fonts-comic-neue
    {"Palatino Linotype", "P052"},     // fonts-urw-base35
    {"MS Serif", "Nimbus Roman"},      // fonts-urw-base35
    {"Small Fonts", "Nimbus Sans"},    // fonts-urw-base35
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, // fonts-ipafont-gothic
};

} // namespace

QString japaneseFace() { return QStringLiteral("IPAPGothic"); }

// Reading the configuration parses every XML file under /etc/fonts, about a
// third of the instructions of a plain Qt window's start. Qt's own FcInit()
// then finds it read; had Qt asked meanwhile, fontconfig would read it twice,
// correctly, and keep one.
void beginReadingFontConfiguration()
{
    try {
        g_readingConfiguration = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // Without a thread Qt reads it when first asked, as it always has.
    }
}

void endReadingFontConfiguration()
{
    if (g_readingConfiguration.joinable())
        g_readingConfiguration.join();
}

// The face a layout family is drawn in: the family itself where it is
// installed, else its look-alike, named directly and alone. Asked for a
// family it lacks, or given fallback families, Qt has fontconfig sort every
// installed font for fallbacks at once; with one installed face that comes
// only if a glyph is missing, which the layouts' captions never are.
QString fontfaces::faceFor(const QString &family)
{
    static QHash<QString, QString> known;
    if (const auto found = known.constFind(family); found != known.cend())
        return *found;
    QString face = family;
    // The installed families as listed, without hasFamily()'s resolving of
    // aliases through fontconfig's rules, which costs more than the sort.
    for (const Substitute &substitute : kSubstitutes)
        if (family == QString::fromUtf8(substitute.layoutName)
            && !QFontDatabase::families().contains(family, Qt::CaseInsensitive))
            face = QString::fromUtf8(substitute.face);
    known.insert(family, face);
    return face;
}

void fontfaces::insertSubstitutes()
{
    for (const Substitute &substitute : kSubstitutes)
        QFont::insertSubstitutions(QString::fromUtf8(substitute.layoutName),
                                   {QString::fromUtf8(substitute.face), japaneseFace()});
}

} // namespace form
