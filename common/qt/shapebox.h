#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace form {

// A filled rounded rectangle with an outline, drawn under the controls laid
// over it. Takes no input.
class ShapeBox : public QWidget
{
    Q_OBJECT
public:
    ShapeBox(const QColor &outline, const QColor &fill, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_outline;
    QColor m_fill;
    QPixmap m_rendered;
};

} // namespace form
