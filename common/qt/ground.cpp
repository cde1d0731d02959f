/*
 * Composes the window's colour, optional picture and shapes into one pixmap, which both the
 * widget's own painting and outside callers get from picture(). Adding a shape or changing the
 * palette drops the pixmap, and the next picture() builds it again; a new size or pixel ratio is
 * noticed there by comparison. A fresh pixmap has a new cache key, which tells holders of copies
 * that theirs are out of date.
 */
#include "ground.h"

#include "accessibility.h"
#include "picturesource.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace form {

namespace {

// Drawn on a transparent picture of its own and laid on the ground after,
// as a shape in a widget of its own was: its anti-aliased rim then blends
// exactly as it always has.
QPixmap drawShape(const QSize &size, qreal ratio, const QColor &outline, const QColor &fill)
{
    QPixmap shape(size * ratio);
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // A sixth of the shorter side: 5 for a shape of 60 by 30. The half-unit inset below keeps the
    // one-unit outline, centred on its path, inside the picture.
    const qreal radius = std::min(size.width(), size.height()) / 6.0;
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    return shape;
}

} // namespace

Ground::Ground(const QString &pictureName, QWidget &window) : QWidget(&window), m_pictureName(pictureName)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    markAsDecoration(this);
    setGeometry(window.rect());
    // Put beneath the controls that exist already, so the ground may be made after some of them.
    lower();
    // A child is not told when its parent is resized, so the window's own events are watched.
    window.installEventFilter(this);
}

void Ground::addShape(const QRect &place, const QColor &outline, const QColor &fill)
{
    m_shapes.push_back({place, outline, fill});
    m_composed = QPixmap();
    update(place);
}

const QPixmap &Ground::picture()
{
    const qreal ratio = devicePixelRatioF();
    if (!m_composed.isNull() && m_composed.devicePixelRatio() == ratio
        && m_composed.deviceIndependentSize() == QSizeF(size()))
        return m_composed;
    m_composed = QPixmap(size() * ratio);
    m_composed.setDevicePixelRatio(ratio);
    // The colour goes first and fills the whole pixmap, which keeps it opaque where neither
    // picture nor shape reaches.
    m_composed.fill(palette().color(QPalette::Window));
    QPainter painter(&m_composed);
    if (!m_pictureName.isEmpty())
        painter.drawPixmap(0, 0, drawPicture(m_pictureName, ratio));
    // In the order they were added, a later shape over an earlier one.
    for (const Shape &shape : m_shapes)
        painter.drawPixmap(shape.place.topLeft(),
                           drawShape(shape.place.size(), ratio, shape.outline, shape.fill));
    return m_composed;
}

void Ground::paintEvent(QPaintEvent *)
{
    const QPixmap &ground = picture();
    QPainter(this).drawPixmap(0, 0, ground);
}

void Ground::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        m_composed = QPixmap();
    QWidget::changeEvent(event);
}

bool Ground::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace form
