#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

namespace form {

// A picture drawn from its vector source at the screen's own resolution, so it
// stays sharp on a high-density screen. Takes no input.
class SvgPicture : public QWidget
{
    Q_OBJECT
public:
    SvgPicture(const QString &source, const QString &accessibleName, QWidget *parent);
    // The picture's own size, in layout pixels.
    QSize sizeHint() const override { return m_renderer.defaultSize(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer m_renderer;
    // Rendered once per device pixel ratio: the reels repaint the background
    // under their digits twenty times a second.
    QPixmap m_rendered;
};

// A window icon from a vector picture, rendered at the sizes desktops ask for
// (rather than at every size the window system might try).
QIcon pictureIcon(const QString &source);

} // namespace form
