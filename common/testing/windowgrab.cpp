/*
 * Grabs a window as an image and answers questions about it in layout pixels, converting through
 * the image's device pixel ratio. The focus check builds on the others: it compares a grab made at
 * each Tab stop with one made while nothing had the focus.
 */
#include "windowgrab.h"

#include "assistive.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace form::testing {

QImage grabWindow(QWidget &window) { return window.grab().toImage(); }

QColor colourAt(const QImage &grab, const QPoint &place)
{
    const qreal ratio = grab.devicePixelRatio();
    // At a ratio of 2, layout x 10 gives floor(10.5 * 2) = 21; at 1.5 it gives floor(15.75) = 15.
    const QPoint device(int(std::floor((place.x() + 0.5) * ratio)),
                        int(std::floor((place.y() + 0.5) * ratio)));
    return QColor(grab.pixel(device));
}

QRect differingArea(const QImage &grab, const QImage &other)
{
    QRect device;
    // The bounds are those of the first grab, so both must have the same size.
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            if (grab.pixel(x, y) != other.pixel(x, y))
                device |= QRect(x, y, 1, 1);
    if (device.isEmpty())
        return {};
    const qreal ratio = grab.devicePixelRatio();
    // Rounds outward, so that partly covered layout pixels count: at a ratio of 2, device columns
    // 3 to 4 become floor(1.5) = 1 to ceil(5 / 2) - 1 = 2.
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
            // A scaled-up bitmap fills each block of ratio by ratio device pixels with one colour,
            // so a single pixel unlike the block's first settles the answer.
            const QRgb first = grab.pixel(x * ratio, y * ratio);
            for (int dy = 0; dy < ratio; ++dy)
                for (int dx = 0; dx < ratio; ++dx)
                    if (grab.pixel(x * ratio + dx, y * ratio + dy) != first)
                        return true;
        }
    }
    return false;
}

QStringList stopsNotShowingTheFocus(QWidget &window, const QList<QWidget *> &chain)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    const QImage unfocused = grabWindow(window);
    // With the last stop focused, the first Tab wraps round to the first stop. The chain must not
    // be empty.
    chain.last()->setFocus();
    QStringList faults;
    for (int i = 0; i < chain.size(); ++i) {
        QWidget *stop = chain.at(i);
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        const QString name = QStringLiteral("stop %1 (%2)").arg(i + 1).arg(accessibleName(stop));
        if (QApplication::focusWidget() != stop) {
            faults << name + QStringLiteral(": the focus is elsewhere");
            continue;
        }
        const QRect shown = differingArea(grabWindow(window), unfocused);
        // Mapped to the window, because the differing area is in window coordinates too.
        const QRect inside(stop->mapTo(&window, stop->contentsRect().topLeft()), stop->contentsRect().size());
        if (shown.isEmpty())
            faults << name + QStringLiteral(": nothing shows the focus");
        else if (!inside.contains(shown))
            faults << name
                          + QStringLiteral(": shown at %1,%2 %3x%4, outside it")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height());
    }
    return faults;
}

} // namespace form::testing
