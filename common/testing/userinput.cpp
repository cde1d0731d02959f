#include "userinput.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace form::testing {

void clickThroughWindowSystem(QWidget *control)
{
    QWidget *window = control->window();
    const QPoint place = control->mapTo(window, control->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, place);
}

void closeFromCloseBox(QWidget &window) { window.windowHandle()->close(); }

} // namespace form::testing
