#include "controls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace form {

QtTimer::QtTimer(QObject *owner, int milliseconds, bool on) : QTimer(owner), m_on(on)
{
    // The race clock counts ticks as time, and the reels should keep their
    // rhythm, so no timer may be coalesced or let slip.
    setTimerType(Qt::PreciseTimer);
    QTimer::setInterval(milliseconds);
    apply();
}

void QtTimer::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    apply();
}

void QtTimer::setInterval(int milliseconds)
{
    if (milliseconds == interval())
        return;
    // Restarts the count at the new pace when it is running.
    QTimer::setInterval(milliseconds);
    apply();
}

void QtTimer::apply()
{
    if (m_on && interval() > 0) {
        if (!isActive())
            start();
    } else {
        stop();
    }
}

namespace {
bool isReturnKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}
} // namespace

void QtButton::keyPressEvent(QKeyEvent *event)
{
    if (isReturnKey(*event))
        handleAsSpace(event);
    else
        QPushButton::keyPressEvent(event);
}

void QtButton::keyReleaseEvent(QKeyEvent *event)
{
    if (isReturnKey(*event))
        handleAsSpace(event);
    else
        QPushButton::keyReleaseEvent(event);
}

// Whatever Space does in the style, down, held, repeated and up, so does
// the return key.
void QtButton::handleAsSpace(QKeyEvent *event)
{
    QKeyEvent space(event->type(), Qt::Key_Space, event->modifiers(), QStringLiteral(" "),
                    event->isAutoRepeat(), ushort(event->count()));
    if (event->type() == QEvent::KeyPress)
        QPushButton::keyPressEvent(&space);
    else
        QPushButton::keyReleaseEvent(&space);
    event->setAccepted(space.isAccepted());
}

QtLabel::QtLabel(const QString &caption, QWidget *parent)
    : QLabel(caption, parent),
      m_caption(caption.toStdString())
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void QtLabel::setCaption(const std::string &text)
{
    m_caption = text;
    setText(QString::fromStdString(text));
}

void QtImage::setLeft(float x)
{
    m_left = x;
    // Far past the edge the picture is clipped away anyway.
    const float onScreen = std::isfinite(x) ? std::clamp(x, -100000.0f, 100000.0f) : 100000.0f;
    move(int(std::lround(onScreen)), y());
}

void setColour(QWidget *control, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

namespace {

// The focus frame of a picture box, shown while the box has the focus, as a
// button shows its own; the box has it when the window opens. It lies along
// the inner area's edge, over the picture and under the images the box holds
// (the can, the cockroach), which it never hides. The styles' own frame is a
// dotted hairline, lost over a picture at a high pixel ratio; this one is two
// pixels wide at every scale, in black and white dashes that show on the
// picture's dark lines as on its light fields.
class FocusFrame : public QWidget
{
    static constexpr qreal kWidth = 2;
    static constexpr qreal kInset = 1;

public:
    explicit FocusFrame(QWidget *inner) : QWidget(inner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal middle = kInset + kWidth / 2;
        const QRectF line = QRectF(rect()).adjusted(middle, middle, -middle, -middle);
        QPainter painter(this);
        painter.setPen(QPen(Qt::white, kWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(line);
        QPen dashes(Qt::black, kWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dashes.setDashPattern({2, 2});
        painter.setPen(dashes);
        painter.drawRect(line);
    }
};

} // namespace

PictureBox::PictureBox(const QString &picture, const QString &pictureName, const QColor &background,
                       QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // The frame is drawn in the layout's black whatever the desktop's palette.
    setColour(this, QPalette::WindowText, Qt::black);

    m_inner = new QWidget(this);
    setColour(m_inner, QPalette::Window, background);
    m_inner->setAutoFillBackground(true);
    auto *shown = new Picture(picture, pictureName, m_inner);
    shown->setGeometry(QRect(QPoint(0, 0), shown->sizeHint()));
    // Above the picture, below the images added to the inner area after it.
    m_focusFrame = new FocusFrame(m_inner);
}

void PictureBox::focusInEvent(QFocusEvent *event)
{
    m_focusFrame->show();
    QFrame::focusInEvent(event);
}

void PictureBox::focusOutEvent(QFocusEvent *event)
{
    m_focusFrame->hide();
    QFrame::focusOutEvent(event);
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    m_focusFrame->setGeometry(QRect(QPoint(0, 0), contentsRect().size()));
    QFrame::resizeEvent(event);
}

} // namespace form
