/*
 * Sends clicks, keys and closing to the window's QWindow handle, not to a widget, and leaves Qt to
 * find the receiver. The window must have been shown first, since the handle is null until the
 * native window exists.
 */
#include "userinput.h"

#include <QApplication>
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

void pressKeyThroughWindowSystem(QWidget &window, Qt::Key key, int repeats)
{
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    // Whatever is not Space carries a carriage return as its text, so the function suits Space,
    // Return and Enter.
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    QWindow *handle = window.windowHandle();
    QTest::simulateEvent(handle, true, key, modifiers, text, false);
    for (int i = 0; i < repeats; ++i) {
        QTest::simulateEvent(handle, false, key, modifiers, text, true);
        QTest::simulateEvent(handle, true, key, modifiers, text, true);
    }
    QTest::simulateEvent(handle, false, key, modifiers, text, false);
}

QList<QWidget *> visitedByTab(QWidget *from, int presses)
{
    from->setFocus(Qt::TabFocusReason);
    QList<QWidget *> visited;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(from->window()->windowHandle(), Qt::Key_Tab);
        // A press that leaves no widget focused adds a null entry.
        visited << QApplication::focusWidget();
    }
    return visited;
}

void closeFromCloseBox(QWidget &window) { window.windowHandle()->close(); }

} // namespace form::testing
