#pragma once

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer m_renderer;
};

} // namespace form
