#include "digitlabel.h"

#include "ground.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace form {

namespace {
// More captions than a reel shows; past that the pictures start afresh
// rather than pile up.
constexpr std::size_t kMostKept = 8;
} // namespace

DigitLabel::DigitLabel(const QString &caption, Ground &ground, QWidget *parent)
    : QWidget(parent),
      m_ground(ground),
      m_caption(caption.toStdString()),
      m_text(caption)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DigitLabel::setCaption(const std::string &text)
{
    if (text == m_caption)
        return;
    m_caption = text;
    m_text = QString::fromStdString(text);
    repaint();
    // As a QLabel tells of its new caption, when something listens.
    if (QAccessible::isActive() && accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

const QPixmap &DigitLabel::drawn()
{
    const qreal ratio = devicePixelRatioF();
    const QPixmap &ground = m_ground.picture();
    if (ground.cacheKey() != m_groundKey
        || (!m_drawn.empty() && m_drawn.front().picture.devicePixelRatio() != ratio)) {
        m_drawn.clear();
        m_groundKey = ground.cacheKey();
    }
    for (const Drawn &kept : m_drawn)
        if (kept.caption == m_text)
            return kept.picture;
    if (m_drawn.size() == kMostKept)
        m_drawn.clear();

    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    QPainter painter(&picture);
    painter.drawPixmap(-pos(), ground);
    // As QLabel draws a plain caption.
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()))
                      | (m_text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), m_text, foregroundRole());
    painter.end();
    m_drawn.push_back({m_text, picture});
    return m_drawn.back().picture;
}

void DigitLabel::paintEvent(QPaintEvent *)
{
    const QPixmap &picture = drawn();
    QPainter(this).drawPixmap(0, 0, picture);
}

void DigitLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        m_drawn.clear();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void DigitLabel::resizeEvent(QResizeEvent *event)
{
    m_drawn.clear();
    QWidget::resizeEvent(event);
}

void DigitLabel::moveEvent(QMoveEvent *event)
{
    m_drawn.clear();
    QWidget::moveEvent(event);
}

} // namespace form
