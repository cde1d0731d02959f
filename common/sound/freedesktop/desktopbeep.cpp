#include "sound/desktopbeep.h"

#include "pulsebell.h"
#include "soundtheme.h"
#include "soundthemename.h"

#include <QApplication>
#include <QMetaObject>

namespace form {

namespace {

constexpr const char *kAlertSound = "bell-window-system";

sound::LoadedBell loadAlertSound()
{
    const sound::ThemedSound found =
        sound::findThemedSound(kAlertSound, sound::userSoundThemeName(), sound::soundBaseDirectories());
    switch (found.kind) {
    case sound::ThemedSound::Kind::Disabled:
        return {sound::LoadedBell::Kind::Silenced, {}};
    case sound::ThemedSound::Kind::Missing:
        return {};
    case sound::ThemedSound::Kind::Found:
        break;
    }
    if (auto decoded = sound::decodeSoundFile(found.file))
        return {sound::LoadedBell::Kind::Sound, std::move(*decoded)};
    return {};
}

// QApplication::beep() exists only in a widgets application.
void platformBell()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

} // namespace

class DesktopBeep::Bell : public sound::PulseBell
{
public:
    using PulseBell::PulseBell;
};

DesktopBeep::DesktopBeep() = default;
DesktopBeep::~DesktopBeep() = default;

void DesktopBeep::play()
{
    if (!m_bell) {
        m_bell = std::make_unique<Bell>(
            sound::PulseBell::Identity{QCoreApplication::applicationName().toStdString(),
                                       QGuiApplication::desktopFileName().toStdString()},
            &loadAlertSound,
            // From the sound thread, for the first beep, which waited for a
            // stream that never opened.
            [] {
                if (QCoreApplication *app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(app, &platformBell, Qt::QueuedConnection);
            });
    }
    if (m_bell->ring() == sound::PulseBell::State::Unavailable)
        platformBell();
}

} // namespace form
