#pragma once

#include "xsettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace form::sound {

// What the user chose for event sounds: the sound theme, and whether event
// sounds play at all (GNOME Settings' "Alert sounds" switch, Xfce's "Enable
// event sounds").
struct SoundSettings {
    std::string themeName = "freedesktop";
    bool eventSounds = true;
};

// What one place of the desktop's settings says; nothing for what it leaves
// unsaid.
struct SoundSettingValues {
    std::optional<std::string> themeName;
    std::optional<bool> eventSounds;
};

// The user's sound settings, each read as a libcanberra client on that
// desktop gets it, from the first place that names it:
// - the theme from Plasma's kdeglobals on KDE (which has no switch for event
//   sounds: its system-bell setting is the X bell's, which KDE itself obeys);
// - GNOME's GSettings keys org.gnome.desktop.sound theme-name and
//   event-sounds on GNOME (the user's value, else the key's default);
// - the XSettings manager's Net/SoundThemeName and Net/EnableEventSounds
//   where one runs (xsettings, from the program's X connection);
// - GTK's settings.ini (gtk-sound-theme-name, gtk-enable-event-sounds);
// - "freedesktop", and event sounds on.
SoundSettings desktopSoundSettings(const std::optional<XSettings> &xsettings);

// The settings.ini files of GTK 4 and 3 under XDG_CONFIG_HOME, then under
// each of XDG_CONFIG_DIRS: for each key, the first that names it.
SoundSettingValues gtkSoundSettings(const std::vector<std::filesystem::path> &configDirectories);

SoundSettingValues xSoundSettings(const XSettings &xsettings);

// XDG_CONFIG_HOME and then each of XDG_CONFIG_DIRS, with their defaults.
std::vector<std::filesystem::path> configDirectories(const char *configHome, const char *configDirs,
                                                     const char *home);

} // namespace form::sound
