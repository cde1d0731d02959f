/*
 * Renders an SVG source into pixmaps, both for a widget that keeps the one for its current pixel
 * ratio and for window icons.
 */
#include "svgpicture.h"

#include <QPainter>

namespace form {

namespace {

QPixmap renderPicture(QSvgRenderer &renderer, const QSize &size, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The pixmap carries the ratio, so the painter works in layout pixels and the target is the
    // plain size; multiplying it here would scale twice.
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return pixmap;
}

} // namespace

SvgPicture::SvgPicture(const QString &source, const QString &accessibleName, QWidget *parent)
    : QWidget(parent), m_renderer(source)
{
    setAccessibleName(accessibleName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void SvgPicture::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (m_rendered.isNull() || m_rendered.devicePixelRatio() != ratio)
        m_rendered = renderPicture(m_renderer, m_renderer.defaultSize(), ratio);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_rendered);
}

QIcon pictureIcon(const QString &source)
{
    QSvgRenderer renderer(source);
    QIcon icon;
    // At ratio 1 these sizes are device pixels, so the icon holds pixmaps 16, 32 and 64 pixels
    // square.
    for (int size : {16, 32, 64})
        icon.addPixmap(renderPicture(renderer, QSize(size, size), 1));
    return icon;
}

} // namespace form
