#include "picturesource.h"

#include <QPainter>
#include <QSvgRenderer>

namespace form {

namespace {
QString svgOf(const QString &name) { return QStringLiteral(":/pictures/%1.svg").arg(name); }
} // namespace

QSize pictureSize(const QString &name) { return QSvgRenderer(svgOf(name)).defaultSize(); }

QPixmap drawPicture(const QString &name, qreal devicePixelRatio)
{
    QSvgRenderer renderer(svgOf(name));
    const QSize size = renderer.defaultSize();
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return pixmap;
}

} // namespace form
