#include "qtform.h"

#include "controls.h"
#include "messagebox.h"
#include "sound/desktopbeep.h"

#include <QEvent>
#include <QWidget>

namespace form {

QtForm::QtForm(QWidget *window) : QObject(window), m_window(window), m_beep(std::make_unique<DesktopBeep>())
{
    m_window->installEventFilter(this);
}

QtForm::~QtForm() = default;

// A closed window ends the program: none of its timers may tick on into a
// handler, and from there into a message over a window that is gone.
bool QtForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        for (QtTimer *timer : m_window->findChildren<QtTimer *>(Qt::FindDirectChildrenOnly))
            timer->setOn(false);
    return QObject::eventFilter(watched, event);
}

void QtForm::showMessage(const std::string &text) { showMessageBox(m_window, QString::fromStdString(text)); }

void QtForm::beep()
{
    m_beep->play();
    emit beeped();
}

void QtForm::closeWindow() { m_window->close(); }

void QtForm::endProgram()
{
    m_window->hide();
    emit endRequested();
}

} // namespace form
