#include "picturesource.h"

#include "svgdrawing.h"

#include <QImageReader>

namespace form {

namespace {
SvgDrawing g_drawing{};

QString svgOf(const QString &name) { return QStringLiteral(":/pictures/%1.svg").arg(name); }
} // namespace

void useSvgDrawing(const SvgDrawing &drawing) { g_drawing = drawing; }

QSize pictureSize(const QString &name) { return g_drawing.size ? g_drawing.size(svgOf(name)) : QSize(); }

QPixmap drawPicture(const QString &name, qreal devicePixelRatio)
{
    return g_drawing.draw ? g_drawing.draw(svgOf(name), devicePixelRatio) : QPixmap();
}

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
