// Prints what the bell would make of the desktop's settings in this
// process's environment, as three lines: the sound theme's name, "on" or
// "off" for event sounds, and the file the bell would play (empty for none).
// The tests run it once per desktop, since GIO reads its schemas and
// settings once per process; where DISPLAY names an X server, an XSettings
// manager there is asked too.
#include "sound/freedesktop/bellchoice.h"
#include "sound/freedesktop/soundsettings.h"
#include "sound/freedesktop/soundtheme.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

int main()
{
    std::optional<form::sound::XSettings> xsettings;
    if (const char *display = std::getenv("DISPLAY"); display && *display) {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        xsettings = form::sound::readXSettings(connection);
        xcb_disconnect(connection);
    }
    const form::sound::SoundSettings settings = form::sound::desktopSoundSettings(xsettings);
    const form::sound::BellChoice choice =
        form::sound::bellChoice(settings, form::sound::soundBaseDirectories());
    std::printf("%s\n%s\n%s\n", settings.themeName.c_str(), settings.eventSounds ? "on" : "off",
                choice.file.c_str());
}
