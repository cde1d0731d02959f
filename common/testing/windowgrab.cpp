#include "windowgrab.h"

#include <QPixmap>
#include <QWidget>

#include <cmath>

namespace form::testing {

QImage grabWindow(QWidget &window) { return window.grab().toImage(); }

QColor colourAt(const QImage &grab, const QPoint &place)
{
    const qreal ratio = grab.devicePixelRatio();
    const QPoint device(int(std::floor((place.x() + 0.5) * ratio)),
                        int(std::floor((place.y() + 0.5) * ratio)));
    return QColor(grab.pixel(device));
}

QRect differingArea(const QImage &grab, const QImage &other)
{
    QRect device;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            if (grab.pixel(x, y) != other.pixel(x, y))
                device |= QRect(x, y, 1, 1);
    if (device.isEmpty())
        return {};
    const qreal ratio = grab.devicePixelRatio();
    const QPoint topLeft(int(std::floor(device.left() / ratio)), int(std::floor(device.top() / ratio)));
    const QPoint bottomRight(int(std::ceil((device.right() + 1) / ratio)) - 1,
                             int(std::ceil((device.bottom() + 1) / ratio)) - 1);
    return QRect(topLeft, bottomRight);
}

bool drawnAtDeviceResolution(const QImage &grab, const QRect &region)
{
    const int ratio = int(std::lround(grab.devicePixelRatio()));
    if (ratio <= 1)
        return true;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb first = grab.pixel(x * ratio, y * ratio);
            for (int dy = 0; dy < ratio; ++dy)
                for (int dx = 0; dx < ratio; ++dx)
                    if (grab.pixel(x * ratio + dx, y * ratio + dy) != first)
                        return true;
        }
    }
    return false;
}

} // namespace form::testing
