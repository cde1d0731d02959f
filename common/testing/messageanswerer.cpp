/*
 * A 5 ms timer looks for the active modal message box, records it once, holds it open and then
 * clicks its OK. The box's own event loop runs the timer, so polling goes on while the code that
 * opened the box still waits.
 */
#include "messageanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <algorithm>

namespace form::testing {

MessageAnswerer::MessageAnswerer(int holdMilliseconds) : m_holdMilliseconds(holdMilliseconds)
{
    m_poll.setInterval(5);
    connect(&m_poll, &QTimer::timeout, this, &MessageAnswerer::poll);
    m_poll.start();
}

void MessageAnswerer::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    if (box != m_current) {
        m_current = box;
        m_openFor.start();
        texts << box->text();
        titles << box->windowTitle();
        buttonCounts << box->buttons().size();
        hadIcon << (box->icon() != QMessageBox::NoIcon);
        if (onShown)
            onShown(box);
    }
    int open = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        open += qobject_cast<QMessageBox *>(widget) && widget->isVisible();
    mostOpenAtOnce = std::max(mostOpenAtOnce, open);
    if (whileOpen)
        whileOpen(box);
    // This box's text is already in the list, so a size of 1 means the first box.
    const int hold =
        texts.size() == 1 && firstHoldMilliseconds >= 0 ? firstHoldMilliseconds : m_holdMilliseconds;
    if (m_openFor.elapsed() < hold)
        return;
    if (QAbstractButton *ok = box->button(QMessageBox::Ok)) {
        // Cleared before the click, so that the same box object shown again is recorded anew.
        m_current = nullptr;
        QTest::mouseClick(ok, Qt::LeftButton);
    }
}

} // namespace form::testing
