#include "svgpicture.h"

#include <QPainter>

namespace form {

SvgPicture::SvgPicture(const QString &source, const QString &accessibleName, QWidget *parent)
    : QWidget(parent), m_renderer(source)
{
    setAccessibleName(accessibleName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void SvgPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_renderer.render(&painter, QRectF(QPointF(0, 0), m_renderer.defaultSize()));
}

} // namespace form
