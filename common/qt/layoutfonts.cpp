/*
 * Queues each control with the font its row names, then sets them all in one pass when the window
 * is first exposed. The filter starts on the widget, is added to its platform window at the show
 * event, and comes off both once the fonts are given. With no platform window at show, they are
 * given at once.
 */
#include "layoutfonts.h"

#include <QEvent>
#include <QWindow>

namespace form {

LayoutFonts::LayoutFonts(QWidget &window) : QObject(&window), m_window(window)
{
    window.installEventFilter(this);
}

void LayoutFonts::add(QWidget *control, const Font &font) { m_named.push_back({control, font}); }

bool LayoutFonts::eventFilter(QObject *watched, QEvent *event)
{
    // The window's platform window exists from its show event on; its
    // expose comes before anything is painted.
    if (watched == &m_window && event->type() == QEvent::Show) {
        if (QWindow *window = m_window.windowHandle())
            window->installEventFilter(this);
        else
            give();
    } else if (watched == m_window.windowHandle() && event->type() == QEvent::Expose) {
        give();
    }
    return QObject::eventFilter(watched, event);
}

void LayoutFonts::give()
{
    // A control deleted in the meantime has left its QPointer null and is skipped.
    for (const auto &[control, font] : m_named)
        if (control)
            control->setFont(font.family ? layoutFont(QString::fromUtf8(font.family), font.points, font.style)
                                         : defaultLayoutFont());
    m_named.clear();
    m_window.removeEventFilter(this);
    if (QWindow *window = m_window.windowHandle())
        window->removeEventFilter(this);
}

} // namespace form
