#include "sound/desktopbeep.h"

#include "pulsebell.h"
#include "soundmodule.h"

#include <QApplication>
#include <QMetaObject>

namespace form {

namespace {

// QApplication::beep() exists only in a widgets application.
void platformBell()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

// From the sound thread, for a ring that waited for a stream that never
// opened.
void platformBellFromSoundThread()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &platformBell, Qt::QueuedConnection);
}

std::unique_ptr<sound::PulseBell> makeBell()
{
    // Opened once, at the first beep of the program's first window.
    static const sound::MakeBell make = sound::openSoundModule(sound::soundModuleBesideProgram());
    if (!make)
        return nullptr;
    return std::unique_ptr<sound::PulseBell>(make(QCoreApplication::applicationName().toUtf8().constData(),
                                                  QGuiApplication::desktopFileName().toUtf8().constData(),
                                                  &platformBellFromSoundThread));
}

bool ringsOnTheServer(sound::PulseBell::State state)
{
    return state != sound::PulseBell::State::Unavailable && state != sound::PulseBell::State::NoSound;
}

} // namespace

// The bell on the sound server, made by the sound module; none where the
// module could not be opened.
class DesktopBeep::Bell
{
public:
    std::unique_ptr<sound::PulseBell> onServer = makeBell();
};

DesktopBeep::DesktopBeep() = default;
DesktopBeep::~DesktopBeep() = default;

void DesktopBeep::play()
{
    if (!m_bell)
        m_bell = std::make_unique<Bell>();
    if (!m_bell->onServer || !ringsOnTheServer(m_bell->onServer->ring()))
        platformBell();
}

} // namespace form
