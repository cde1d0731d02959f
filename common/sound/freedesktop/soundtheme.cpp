#include "soundtheme.h"

#include "inifile.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <system_error>

namespace form::sound {

namespace fs = std::filesystem;

namespace {

struct ThemeDirectory {
    std::string name;
    std::string outputProfile;
};

struct ThemeIndex {
    std::vector<std::string> inherits;
    std::vector<ThemeDirectory> directories;
};

bool isFile(const fs::path &path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A theme may be spread over several base directories; its index is the
// first one found, so a user's copy overrides the system's.
std::optional<ThemeIndex> readIndex(const std::string &theme, const std::vector<fs::path> &bases)
{
    for (const fs::path &base : bases) {
        const fs::path file = base / theme / "index.theme";
        if (!isFile(file))
            continue;
        const IniFile ini = IniFile::read(file);
        ThemeIndex index;
        index.inherits = splitList(ini.value("Sound Theme", "Inherits").value_or(""));
        for (const std::string &directory : splitList(ini.value("Sound Theme", "Directories").value_or("")))
            index.directories.push_back({directory, ini.value(directory, "OutputProfile").value_or("")});
        return index;
    }
    return std::nullopt;
}

struct ChainMember {
    std::string theme;
    ThemeIndex index;
};

// The theme and everything it inherits, depth first, each theme once (an
// index may inherit in a circle), and "freedesktop" last. A theme without an
// index is not installed; freedesktop's stereo folder is searched even so.
std::vector<ChainMember> themeChain(const std::string &theme, const std::vector<fs::path> &bases)
{
    std::vector<ChainMember> chain;
    std::set<std::string> seen;
    auto visit = [&](auto &&self, const std::string &name) -> void {
        if (name.empty() || name == "freedesktop" || !seen.insert(name).second)
            return;
        auto index = readIndex(name, bases);
        if (!index)
            return;
        chain.push_back({name, *index});
        for (const std::string &parent : index->inherits)
            self(self, parent);
    };
    visit(visit, theme);
    chain.push_back(
        {"freedesktop", readIndex("freedesktop", bases).value_or(ThemeIndex{{}, {{"stereo", "stereo"}}})});
    return chain;
}

std::vector<std::string> namesToTry(const std::string &name)
{
    std::vector<std::string> names{name};
    std::string shorter = name;
    for (auto dash = shorter.rfind('-'); dash != std::string::npos && dash > 0; dash = shorter.rfind('-')) {
        shorter.resize(dash);
        names.push_back(shorter);
    }
    return names;
}

// ".disabled" comes first: it overrides a sound of the same name.
const char *const kSuffixes[] = {".disabled", ".oga", ".ogg", ".wav"};

ThemedSound findIn(const fs::path &folder, const std::string &name)
{
    for (const char *suffix : kSuffixes) {
        const fs::path file = folder / (name + suffix);
        if (isFile(file))
            return {suffix == kSuffixes[0] ? ThemedSound::Kind::Disabled : ThemedSound::Kind::Found, file};
    }
    return {};
}

} // namespace

ThemedSound findThemedSound(const std::string &name, const std::string &theme,
                            const std::vector<fs::path> &bases)
{
    const std::vector<std::string> names = namesToTry(name);
    // libcanberra's order: each theme of the chain in turn, its folders as
    // its index lists them, and within a folder every base directory and
    // then every shorter name. So the user's own theme wins with any of its
    // folders, even one laid out for no output profile, over a more exact
    // sound in a theme it inherits.
    for (const ChainMember &member : themeChain(theme, bases))
        for (const ThemeDirectory &directory : member.index.directories) {
            // Stereo is what the bell is played in; a folder that names no
            // output profile suits any.
            if (!directory.outputProfile.empty() && directory.outputProfile != "stereo")
                continue;
            for (const fs::path &base : bases)
                for (const std::string &candidate : names) {
                    ThemedSound sound = findIn(base / member.theme / directory.name, candidate);
                    if (sound.kind != ThemedSound::Kind::Missing)
                        return sound;
                }
        }
    // The last resort: a sound of that name in no theme at all.
    for (const fs::path &base : bases)
        for (const std::string &candidate : names) {
            ThemedSound sound = findIn(base, candidate);
            if (sound.kind != ThemedSound::Kind::Missing)
                return sound;
        }
    return {};
}

std::vector<fs::path> soundBaseDirectories(const char *dataHome, const char *dataDirs, const char *home)
{
    std::vector<fs::path> bases;
    if (dataHome && *dataHome)
        bases.push_back(fs::path(dataHome) / "sounds");
    else if (home && *home)
        bases.push_back(fs::path(home) / ".local/share/sounds");
    const std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (const std::string &dir : splitList(dirs, ':'))
        bases.push_back(fs::path(dir) / "sounds");
    return bases;
}

std::vector<fs::path> soundBaseDirectories()
{
    return soundBaseDirectories(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"),
                                std::getenv("HOME"));
}

} // namespace form::sound
