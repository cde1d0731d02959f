/*
 * Paints a named picture from a cached pixmap, with its layout size read once at construction.
 */
#include "picture.h"

#include "picturesource.h"

#include <QPainter>

namespace form {

Picture::Picture(const QString &name, const QString &accessibleName, QWidget *parent)
    : QWidget(parent),
      m_name(name),
      m_size(pictureSize(name))
{
    setAccessibleName(accessibleName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Picture::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // Moving from a screen of ratio 1 to one of ratio 2 makes this true, so the picture is
    // redrawn.
    if (m_drawn.isNull() || m_drawn.devicePixelRatio() != ratio)
        m_drawn = drawPicture(m_name, ratio);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_drawn);
}

} // namespace form
