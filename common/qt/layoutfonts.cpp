#include "layoutfonts.h"

#include <QEvent>
#include <QWindow>

namespace form {

LayoutFonts::LayoutFonts(QWidget &window) : QObject(&window), m_window(window)
{
    window.installEventFilter(this);
}

void LayoutFonts::add(QWidget *control, const QString &family, double points, int style)
{
    m_named.push_back({control, family, points, style});
}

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
    for (const Named &named : m_named)
        if (named.control)
            named.control->setFont(named.family.isEmpty() ? defaultLayoutFont()
                                                          : layoutFont(named.family, named.points, named.style));
    m_named.clear();
    m_window.removeEventFilter(this);
    if (QWindow *window = m_window.windowHandle())
        window->removeEventFilter(this);
}

} // namespace form
