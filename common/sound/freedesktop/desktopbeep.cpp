#include "sound/desktopbeep.h"

#include "bellchoice.h"
#include "pulsebell.h"
#include "soundmodule.h"
#include "soundtheme.h"

#include <QApplication>
#include <QMetaObject>
#include <QtGui/qguiapplication_platform.h>

#include <optional>
#include <thread>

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

std::unique_ptr<sound::PulseBell> makeBell(const std::filesystem::path &file)
{
    // Opened once, at the first beep of the program's first window.
    static const sound::MakeBell make = sound::openSoundModule(sound::soundModuleBesideProgram());
    if (!make)
        return nullptr;
    return std::unique_ptr<sound::PulseBell>(make(QCoreApplication::applicationName().toUtf8().constData(),
                                                  QGuiApplication::desktopFileName().toUtf8().constData(),
                                                  file.c_str(), &platformBellFromSoundThread));
}

bool ringsOnTheServer(sound::PulseBell::State state)
{
    return state != sound::PulseBell::State::Unavailable && state != sound::PulseBell::State::NoSound;
}

// An XSettings manager is reached through the program's own X connection,
// where it has one.
std::optional<sound::XSettings> xsettingsOfTheDisplay()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return std::nullopt;
    return sound::readXSettings(x11->connection());
}

sound::BellChoice currentChoice()
{
    return sound::bellChoice(sound::desktopSoundSettings(xsettingsOfTheDisplay()),
                             sound::soundBaseDirectories());
}

} // namespace

// The bell on the sound server, made by the sound module for the sound the
// desktop's settings choose, and made again when they choose another; none
// where the module could not be opened.
class DesktopBeep::Bell
{
public:
    void play()
    {
        const sound::BellChoice &choice = m_choices.current();
        // Silenced: no stream, and no platform bell either.
        if (!choice.sounds)
            return;
        if (m_madeFor != choice) {
            // The bell made before rings out, on a thread of its own.
            if (m_onServer)
                m_retiring = std::jthread([old = std::move(m_onServer)]() mutable { old.reset(); });
            m_onServer = makeBell(choice.file);
            m_madeFor = choice;
        }
        if (!m_onServer || !ringsOnTheServer(m_onServer->ring()))
            platformBell();
    }

private:
    sound::BellChoiceWatch m_choices{&currentChoice};
    std::unique_ptr<sound::PulseBell> m_onServer;
    std::optional<sound::BellChoice> m_madeFor;
    std::jthread m_retiring;
};

DesktopBeep::DesktopBeep() = default;
DesktopBeep::~DesktopBeep() = default;

void DesktopBeep::play()
{
    if (!m_bell)
        m_bell = std::make_unique<Bell>();
    m_bell->play();
}

} // namespace form
