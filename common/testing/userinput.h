#pragma once

#include <QList>
#include <qnamespace.h>

class QWidget;

// Input that takes the user's road through the window system, so that a
// window blocked by a modal box drops it as it would a real click.
namespace form::testing {

void clickThroughWindowSystem(QWidget *control);

// A key pressed and let go on the window's focused control; held, the
// keyboard first repeats it `repeats` times, each repeat a release and a
// press that both say they repeat, as X11 and Wayland deliver them. Enter is
// the keypad's key.
void pressKeyThroughWindowSystem(QWidget &window, Qt::Key key, int repeats = 0);

// The controls Tab takes the focus to, one press at a time through the window
// system, from `from`, which is given the focus first.
QList<QWidget *> visitedByTab(QWidget *from, int presses);

// As the window's close box does.
void closeFromCloseBox(QWidget &window);

} // namespace form::testing
