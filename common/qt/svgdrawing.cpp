/*
 * Sizes and draws SVG files with Qt Svg, handing both functions over during static initialisation.
 */
#include "svgdrawing.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

QSize svgSize(const QString &file) { return QSvgRenderer(file).defaultSize(); }

QPixmap drawSvg(const QString &file, qreal devicePixelRatio)
{
    QSvgRenderer renderer(file);
    const QSize size = renderer.defaultSize();
    // In device pixels: a 100 by 40 picture at ratio 1.5 gets a 150 by 60 pixmap.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return pixmap;
}

// Before main, so that the first window finds it.
[[maybe_unused]] const bool registered = (form::useSvgDrawing({svgSize, drawSvg}), true);

} // namespace
