/*
 * Watches a window's state changes through an event filter and takes the maximized and full-screen
 * states back out.
 */
#include "fixedsize.h"

#include <QEvent>
#include <QWidget>

namespace form {

namespace {

constexpr Qt::WindowStates kLarger = Qt::WindowMaximized | Qt::WindowFullScreen;

class FixedSizeKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            auto *window = static_cast<QWidget *>(watched);
            // Queued, so that the state is changed after this event has been handled, not within
            // it; other states, such as minimized, stay set.
            if (window->windowState() & kLarger)
                QMetaObject::invokeMethod(
                    window, [window] { window->setWindowState(window->windowState() & ~kLarger); },
                    Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

// The window is the filter's parent and deletes it.
void keepFixedSize(QWidget &window) { window.installEventFilter(new FixedSizeKeeper(&window)); }

} // namespace form
