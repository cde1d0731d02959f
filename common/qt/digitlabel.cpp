/*
 * Shows a caption by copying a picture of it, drawn over the ground on first need and then kept. A
 * new caption goes through setCaption(), which has changedFrom() draw the picture and work out the
 * area to repaint, so the paint that follows just copies. The kept pictures are the state shared
 * by these steps: whatever a picture was made from (ground, pixel ratio, size, position, look)
 * must drop them when it changes, or stale pixels would show.
 */
#include "digitlabel.h"

#include "ground.h"

#include <QAccessible>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace form {

namespace {
// More captions than a reel shows; past that the pictures start afresh
// rather than pile up.
constexpr std::size_t kMostKept = 8;

// The bounding rectangle of the pixels where two pictures of one size differ,
// in device pixels.
QRect differingPixels(const QImage &drawnA, const QImage &drawnB)
{
    // One 32-bit format for both, so that each row can be read as QRgb values and compared pixel
    // by pixel.
    const QImage a = drawnA.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = drawnB.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] == rowB[x])
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    // right is still -1 when no pixel differed, as with a caption of blanks: the ink is then a
    // null rectangle.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Device pixels to the widget coordinates that cover them, at any ratio.
QRect covering(const QRect &pixels, qreal ratio)
{
    if (pixels.isNull())
        return QRect();
    // Rounded outwards, so that no changed pixel is missed. At ratio 1.5, device pixels 4 to 7
    // give floor(2.67) = 2 and ceil(8 / 1.5) = 6, a width of 4; the 1 is added because QRect's
    // right() is the last pixel inside.
    const int left = int(std::floor(pixels.left() / ratio));
    const int top = int(std::floor(pixels.top() / ratio));
    const int right = int(std::ceil((pixels.right() + 1) / ratio));
    const int bottom = int(std::ceil((pixels.bottom() + 1) / ratio));
    return QRect(left, top, right - left, bottom - top);
}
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
    // The old caption is the key to its kept picture, whose ink must be repainted too, or its
    // strokes would stay on the screen.
    const QString shown = m_text;
    m_caption = text;
    m_text = QString::fromStdString(text);
    repaint(changedFrom(shown));
    // As a QLabel tells of its new caption, when something listens.
    if (QAccessible::isActive() && accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QRect DigitLabel::changedFrom(const QString &shown)
{
    // While the label is hidden no picture is drawn for it, and the repaint does nothing.
    if (!isVisible())
        return rect();
    keepOnlyCurrent();
    const Drawn *before = kept(shown);
    if (!before)
        return rect();
    // Copied out, since drawn() may clear or grow the vector and leave the pointer dangling.
    const QRect inkBefore = before->ink;
    return inkBefore | drawn().ink;
}

void DigitLabel::keepOnlyCurrent()
{
    const qint64 groundKey = m_ground.pictureKey();
    // The first picture speaks for the rest: drawn() calls this before it adds one, so those kept
    // share one ratio.
    if (groundKey != m_groundKey
        || (!m_drawn.empty() && m_drawn.front().picture.devicePixelRatio() != devicePixelRatioF())) {
        m_drawn.clear();
        m_groundKey = groundKey;
    }
}

const DigitLabel::Drawn *DigitLabel::kept(const QString &caption) const
{
    for (const Drawn &drawn : m_drawn)
        if (drawn.caption == caption)
            return &drawn;
    return nullptr;
}

const DigitLabel::Drawn &DigitLabel::drawn()
{
    keepOnlyCurrent();
    if (const Drawn *picture = kept(m_text))
        return *picture;
    // A ninth different caption empties the store and starts it again.
    if (m_drawn.size() == kMostKept)
        m_drawn.clear();
    const QPixmap picture = drawOverGround(m_text);
    // The same drawing with no text, so that what differs between the two is the caption's ink
    // alone.
    const QImage ground = drawOverGround(QString()).toImage();
    const QRect ink = covering(differingPixels(picture.toImage(), ground), picture.devicePixelRatio());
    m_drawn.push_back({m_text, picture, ink});
    return m_drawn.back();
}

QPixmap DigitLabel::drawOverGround(const QString &caption)
{
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    QPainter painter(&picture);
    // Shifted so that the ground's point under the label lands on its corner: a label at (30, 40)
    // draws the ground at (-30, -40). This needs label and ground to share a parent, with the
    // ground at its origin.
    painter.drawPixmap(-pos(), m_ground.picture());
    // As QLabel draws a plain caption.
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()))
                      | (caption.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), caption, foregroundRole());
    return picture;
}

void DigitLabel::paintEvent(QPaintEvent *)
{
    const QPixmap &picture = drawn().picture;
    QPainter(this).drawPixmap(0, 0, picture);
}

void DigitLabel::changeEvent(QEvent *event)
{
    // Changes that alter how the text is drawn while the caption, the pictures' key, stays the
    // same.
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
    // Each picture holds the piece of ground from the label's old place.
    m_drawn.clear();
    QWidget::moveEvent(event);
}

} // namespace form
