#include "sound/desktopbeep.h"

#include "alertplayer.h"
#include "wasapivoice.h"

#include <windows.h>

namespace form {

// The user's Default Beep, on a stream of the default device that stays open
// while beeps come; where the scheme gives it no sound, silence; where there
// is no such sound or no device, the message beep, which falls back to the
// speaker.
class DesktopBeep::Bell : public sound::AlertPlayer
{
public:
    Bell() : AlertPlayer({sound::loadDefaultBeep, sound::openWasapiVoice, [] { MessageBeep(MB_OK); }}) {}
};

DesktopBeep::DesktopBeep() = default;
DesktopBeep::~DesktopBeep() = default;

void DesktopBeep::play()
{
    if (!m_bell)
        m_bell = std::make_unique<Bell>();
    m_bell->ring();
}

} // namespace form
