#include "picturesource.h"

#include <QImageReader>

// The window icons are PNGs on every platform.
namespace form {

// Read as PNG by Qt's own reader: one that may guess the format loads every
// image format plugin to ask it first, the SVG one and Qt Svg with it.
QIcon pictureIcon(const QString &name)
{
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QImageReader png(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), "png");
        png.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(png.read()));
    }
    return icon;
}

} // namespace form
