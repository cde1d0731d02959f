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

void ShapeBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_outline, 1));
    painter.setBrush(m_fill);
    const qreal radius = std::min(width(), height()) / 6.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace form
