#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace form::sound {

// Where a named event sound lives in the desktop's sound themes, found as
// libcanberra finds it: the user's theme, the themes it inherits from, then
// "freedesktop". Each theme's folders are searched in the order its index
// lists them, those for stereo and those for no output profile alike, each
// in every base directory (the user's first). A name not found is tried
// again without its last dash component (bell-window-system, bell-window,
// bell) in the same folder before the next one is searched, so the user's
// theme keeps its say over a more exact sound further down.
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
