#pragma once

#include <QPixmap>
#include <QWidget>

namespace form {

// One of the layout's pictures, by name, drawn at the screen's own pixel
// ratio so that it stays sharp on a high-density screen. Takes no input.
class Picture : public QWidget
{
    Q_OBJECT
public:
    Picture(const QString &name, const QString &accessibleName, QWidget *parent);
    // The picture's own size, in layout pixels.
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QSize m_size;
    // Drawn once per device pixel ratio: each step of a sprite repaints the
    // picture beneath it.
    QPixmap m_drawn;
};

} // namespace form
