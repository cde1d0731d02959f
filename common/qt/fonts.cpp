#include "fonts.h"

#include "fontfaces.h"

#include <QApplication>
#include <QStringList>

namespace form {

void installFontSubstitutes()
{
    fontfaces::insertSubstitutes();

    // The toolkit's default face may lack Japanese glyphs (Windows' dialog
    // face does outside a Japanese Windows); captions and messages in
    // Japanese then take the Japanese face.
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
    QFont font(fontfaces::faceFor(family));
    font.setPointSizeF(points);
    font.setBold(style & Bold);
    font.setItalic(style & Italic);
    return font;
}

QFont defaultLayoutFont() { return layoutFont(QString::fromUtf8(fontfaces::kLayoutGothic), 9); }

} // namespace form
