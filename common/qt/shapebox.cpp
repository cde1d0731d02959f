#include "shapebox.h"

#include <QPainter>
#include <algorithm>

namespace form {

ShapeBox::ShapeBox(const QColor &outline, const QColor &fill, QWidget *parent)
    : QWidget(parent), m_outline(outline), m_fill(fill)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

// Drawn once per size and pixel ratio: the reel digits above it change
// twenty times a second, and each change repaints what lies beneath.
void ShapeBox::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (m_rendered.isNull() || m_rendered.devicePixelRatio() != ratio
        || m_rendered.deviceIndependentSize() != QSizeF(size())) {
        m_rendered = QPixmap(size() * ratio);
        m_rendered.setDevicePixelRatio(ratio);
        m_rendered.fill(Qt::transparent);
        QPainter painter(&m_rendered);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_outline, 1));
        painter.setBrush(m_fill);
        const qreal radius = std::min(width(), height()) / 6.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    QPainter(this).drawPixmap(0, 0, m_rendered);
}

} // namespace form
