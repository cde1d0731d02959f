#include "fonts.h"

#include <QApplication>
#include <QStringList>

namespace form {

namespace {

struct FontSubstitute {
    const char *layoutName;
    const char *installedFace; // Debian package in the comment
};

const FontSubstitute kSubstitutes[] = {
    {"Comic Sans MS", "Comic Neue"},             // fonts-comic-neue
    {"Palatino Linotype", "P052"},               // fonts-urw-base35
    {"MS Serif", "Nimbus Roman"},                // fonts-urw-base35
    {"Small Fonts", "Nimbus Sans"},              // fonts-urw-base35
    {"ＭＳ Ｐゴシック", "IPAPGothic"},           // fonts-ipafont-gothic
};

} // namespace

QString japaneseFace() { return QStringLiteral("IPAPGothic"); }

void installFontSubstitutes()
{
    for (const FontSubstitute &substitute : kSubstitutes)
        QFont::insertSubstitutions(QString::fromUtf8(substitute.layoutName),
                                   {QString::fromUtf8(substitute.installedFace), japaneseFace()});

    // The toolkit's default face may lack Japanese glyphs; captions and
    // messages in Japanese then take the Japanese face.
    QFont defaultFont = QApplication::font();
    QStringList families = defaultFont.families();
    if (families.isEmpty())
        families << defaultFont.family();
    if (!families.contains(japaneseFace()))
        families << japaneseFace();
    defaultFont.setFamilies(families);
    QApplication::setFont(defaultFont);
}

QFont layoutFont(const QString &family, double points, int style)
{
    // The family alone: its substitutes name the look-alike and then the
    // Japanese face, and Qt tries substitutes only for a family it lacks.
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(style & Bold);
    font.setItalic(style & Italic);
    return font;
}

QFont defaultLayoutFont() { return layoutFont(QStringLiteral("ＭＳ Ｐゴシック"), 9); }

} // namespace form
