#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace form::sound {

// Where a named event sound lives in the desktop's sound themes: the user's
// theme, the themes it inherits from, then "freedesktop", each searched in
// its stereo directories before those with no output profile, in every base
// directory (the user's first). A name not found anywhere is tried again
// without its last dash component (bell-window-system, bell-window, bell)
// within each theme before the next theme is searched, so the user's theme
// keeps its say over a more exact sound further down.
struct ThemedSound {
    enum class Kind {
        Found,
        // The theme holds NAME.disabled: the user silenced this sound.
        Disabled,
        Missing,
    };
    Kind kind = Kind::Missing;
    std::filesystem::path file;
};

ThemedSound findThemedSound(const std::string &name, const std::string &theme,
                            const std::vector<std::filesystem::path> &baseDirectories);

// The sounds/ folders of XDG_DATA_HOME and then of each of XDG_DATA_DIRS,
// with their defaults for unset or empty values.
std::vector<std::filesystem::path> soundBaseDirectories(const char *dataHome, const char *dataDirs,
                                                        const char *home);
std::vector<std::filesystem::path> soundBaseDirectories();

} // namespace form::sound
