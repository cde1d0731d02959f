#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

namespace form {

// The window's ground, under every control: its background colour, its
// background picture and the shapes drawn on it, composed once per size and
// pixel ratio into one opaque picture. The controls that keep pictures of
// themselves over it (DigitLabel) take their part of it from here.
class Ground : public QWidget
{
    Q_OBJECT
public:
    // Covers the window and follows its size; the picture is optional.
    Ground(const QString &pictureName, QWidget &window);

    // A filled rounded rectangle with an outline, drawn on the ground as a
    // shape without a window of its own is drawn on its form.
    void addShape(const QRect &place, const QColor &outline, const QColor &fill);

    // The composed ground at the current size and pixel ratio.
    const QPixmap &picture();
    // Changes whenever the ground is composed anew.
    qint64 pictureKey() { return picture().cacheKey(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Shape {
        QRect place;
        QColor outline;
        QColor fill;
    };

    QString m_pictureName;
    std::vector<Shape> m_shapes;
    QPixmap m_composed;
};

} // namespace form
