#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>

class QWidget;

// Looking at a window as drawn, on an ordinary or a high-density screen:
// places are layout pixels, the picture is in device pixels.
namespace form::testing {

// The window as drawn, at the screen's device pixel ratio.
QImage grabWindow(QWidget &window);

// The colour at a layout place: the middle of the device pixels covering it.
QColor colourAt(const QImage &grab, const QPoint &place);

// The smallest rectangle, in layout pixels, holding every pixel in which two
// grabs of one window differ; empty where they are the same.
QRect differingArea(const QImage &grab, const QImage &other);

// Whether a region holds detail finer than one layout pixel, as a picture or
// text drawn at the screen's resolution does and a scaled-up bitmap does not.
// Always true at a ratio of 1.
bool drawnAtDeviceResolution(const QImage &grab, const QRect &region);

// Tab, through the window system, from the chain's last stop round to it
// again: at each stop the focus must be there and the window must show it
// inside that stop alone, so that the stop before shows nothing once the
// focus has left it. What went wrong, a line per stop; empty if nothing.
QStringList stopsNotShowingTheFocus(QWidget &window, const QList<QWidget *> &chain);

} // namespace form::testing
