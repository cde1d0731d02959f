#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace form::sound {

// The name of the sound theme the user chose, read as the desktops store it:
// Plasma's kdeglobals on a KDE desktop; GNOME's GSettings key
// org.gnome.desktop.sound theme-name where the user set it (asked only where
// a session bus runs, as it does on GNOME); GTK's
// settings.ini (gtk-sound-theme-name), which LXDE and other GTK desktops
// write; GNOME's default for the key where its schema is installed; and
// "freedesktop" where nothing names one.
std::string userSoundThemeName();

// The settings.ini files of GTK 4 and 3 under XDG_CONFIG_HOME, then under
// each of XDG_CONFIG_DIRS: the first that names a sound theme.
std::optional<std::string> gtkSoundThemeName(const std::vector<std::filesystem::path> &configDirectories);

// XDG_CONFIG_HOME and then each of XDG_CONFIG_DIRS, with their defaults.
std::vector<std::filesystem::path> configDirectories(const char *configHome, const char *configDirs,
                                                     const char *home);

} // namespace form::sound
