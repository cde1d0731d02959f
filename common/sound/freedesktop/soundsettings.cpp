/*
 * Works out the sound theme and the event sound switch by asking several places of the desktop's
 * settings in order of precedence. Each place yields a SoundSettingValues whose unset members mean
 * it has no say, and fillFrom only fills gaps, so the order of calls in desktopSoundSettings is
 * the precedence. The defaults of SoundSettings apply last. The GSettings object is made once and
 * shared by later calls, while the ini files are read again on each call.
 */
#include "soundsettings.h"

#include "inifile.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace form::sound {

namespace fs = std::filesystem;

namespace {

// GSettings is reached through GIO loaded at the first beep rather than
// linked: the programs then start without it, and Scurrix, which never
// beeps, never loads it. libgio ships in libglib2.0-0 with the GLib that Qt
// already links, so it is there wherever the programs run. One GSettings
// object serves the program's life: making one subscribes to its changes on
// the session bus, and reading it again costs no more than the key.
class GnomeSoundSettings
{
public:
    static GnomeSoundSettings &instance()
    {
        // Constructed on the first call only, so a failed load or missing schema is remembered and
        // not tried again.
        static GnomeSoundSettings settings;
        return settings;
    }

    SoundSettingValues read() const
    {
        SoundSettingValues values;
        // Null stands for every way the constructor can fail; past this check the function
        // pointers are all resolved.
        if (!m_settings)
            return values;
        // The string is newly allocated for the caller, so it is freed even when empty. An empty
        // name stays unset and leaves the choice to the next place.
        if (gchar *name = m_getString(m_settings, "theme-name")) {
            if (*name)
                values.themeName = name;
            m_free(name);
        }
        if (m_hasEventSounds)
            values.eventSounds = m_getBoolean(m_settings, "event-sounds");
        return values;
    }

private:
    GnomeSoundSettings()
    {
        // The handle is never closed, since the stored function pointers and the settings object
        // need the library to stay mapped.
        void *gio = dlopen("libgio-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!gio)
            return;
        bool resolved = true;
        // Takes the pointer's type from the variable it fills. One missing symbol keeps resolved
        // false, whatever is found after it.
        auto resolve = [&](auto &function, const char *symbol) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(gio, symbol));
            resolved = resolved && function;
        };
        decltype(&g_settings_schema_source_get_default) defaultSource = nullptr;
        decltype(&g_settings_schema_source_lookup) lookup = nullptr;
        decltype(&g_settings_schema_has_key) hasKey = nullptr;
        decltype(&g_settings_schema_unref) schemaUnref = nullptr;
        decltype(&g_settings_new_full) newFull = nullptr;
        resolve(defaultSource, "g_settings_schema_source_get_default");
        resolve(lookup, "g_settings_schema_source_lookup");
        resolve(hasKey, "g_settings_schema_has_key");
        resolve(schemaUnref, "g_settings_schema_unref");
        resolve(newFull, "g_settings_new_full");
        resolve(m_getString, "g_settings_get_string");
        resolve(m_getBoolean, "g_settings_get_boolean");
        resolve(m_free, "g_free");
        if (!resolved)
            return;
        // GSettings aborts the program on an unknown schema or key.
        GSettingsSchemaSource *source = defaultSource();
        // The default source is null where no schemas are installed. TRUE searches its parent
        // sources too.
        GSettingsSchema *schema = source ? lookup(source, "org.gnome.desktop.sound", TRUE) : nullptr;
        if (!schema)
            return;
        if (!hasKey(schema, "theme-name")) {
            schemaUnref(schema);
            return;
        }
        m_hasEventSounds = hasKey(schema, "event-sounds");
        // The null arguments select the default backend and the schema's own path. The settings
        // object holds its own reference to the schema, so ours can be dropped next.
        m_settings = newFull(schema, nullptr, nullptr);
        schemaUnref(schema);
    }

    // Set only as the constructor's last step, and never unreferenced.
    GSettings *m_settings = nullptr;
    bool m_hasEventSounds = false;
    decltype(&g_settings_get_string) m_getString = nullptr;
    decltype(&g_settings_get_boolean) m_getBoolean = nullptr;
    decltype(&g_free) m_free = nullptr;
};

// GNOME always runs a session bus. Without one, GSettings' dconf backend
// would try to start one to watch for changes, so it is not asked at all.
bool hasSessionBus()
{
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // The error_code overload makes a failed check count as no bus instead of throwing.
    return runtime && *runtime && fs::exists(fs::path(runtime) / "bus", error);
}

// Compares whole entries of the colon-separated list: "ubuntu:GNOME" matches "GNOME", but
// "GNOME-Classic" alone does not.
bool onDesktop(const char *name)
{
    const char *desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (!desktops)
        return false;
    for (const std::string &desktop : splitList(desktops, ':'))
        if (desktop == name)
            return true;
    return false;
}

std::optional<std::string> kdeSoundThemeName(const std::vector<fs::path> &configDirectories)
{
    for (const fs::path &directory : configDirectories)
        if (auto name = IniFile::read(directory / "kdeglobals").value("Sounds", "Theme");
            name && !name->empty())
            return name;
    return std::nullopt;
}

// GLib's key file booleans.
std::optional<bool> keyFileBoolean(const std::optional<std::string> &text)
{
    // An absent value equals none of these literals, so it ends up unset, as does other spelling
    // such as "True".
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return std::nullopt;
}

// Each value from the first place that names it.
void fillFrom(SoundSettingValues &values, const SoundSettingValues &more)
{
    if (!values.themeName)
        values.themeName = more.themeName;
    // Tests whether a value is present, not whether it is true: an earlier false is kept against a
    // later true.
    if (!values.eventSounds)
        values.eventSounds = more.eventSounds;
}

} // namespace

SoundSettingValues gtkSoundSettings(const std::vector<fs::path> &configDirectories)
{
    SoundSettingValues values;
    // Directories are the outer loop, so the user's gtk-3.0 file wins over a system gtk-4.0 one.
    // Keys merge separately: if the first file names only a theme and the second a theme and
    // "false", the result is the first's theme with event sounds off.
    for (const fs::path &directory : configDirectories)
        for (const char *gtk : {"gtk-4.0", "gtk-3.0"}) {
            const IniFile ini = IniFile::read(directory / gtk / "settings.ini");
            SoundSettingValues file;
            if (auto name = ini.value("Settings", "gtk-sound-theme-name"); name && !name->empty())
                file.themeName = name;
            file.eventSounds = keyFileBoolean(ini.value("Settings", "gtk-enable-event-sounds"));
            fillFrom(values, file);
        }
    return values;
}

SoundSettingValues xSoundSettings(const XSettings &xsettings)
{
    SoundSettingValues values;
    if (auto name = xsettings.strings.find("Net/SoundThemeName");
        name != xsettings.strings.end() && !name->second.empty())
        values.themeName = name->second;
    if (auto enabled = xsettings.integers.find("Net/EnableEventSounds"); enabled != xsettings.integers.end())
        values.eventSounds = enabled->second != 0;
    return values;
}

std::vector<fs::path> configDirectories(const char *configHome, const char *configDirs, const char *home)
{
    std::vector<fs::path> directories;
    // With neither variable set, only the system directories are listed. With just home "/home/u",
    // the result is /home/u/.config, then /etc/xdg.
    if (configHome && *configHome)
        directories.emplace_back(configHome);
    else if (home && *home)
        directories.push_back(fs::path(home) / ".config");
    const std::string dirs = configDirs && *configDirs ? configDirs : "/etc/xdg";
    for (const std::string &dir : splitList(dirs, ':'))
        directories.emplace_back(dir);
    return directories;
}

SoundSettings desktopSoundSettings(const std::optional<XSettings> &xsettings)
{
    const auto config = configDirectories(std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_CONFIG_DIRS"),
                                          std::getenv("HOME"));
    SoundSettingValues values;
    if (onDesktop("KDE"))
        values.themeName = kdeSoundThemeName(config);
    // The checks come before instance(), so libgio is loaded only on GNOME with a session bus.
    if (onDesktop("GNOME") && hasSessionBus())
        fillFrom(values, GnomeSoundSettings::instance().read());
    if (xsettings)
        fillFrom(values, xSoundSettings(*xsettings));
    fillFrom(values, gtkSoundSettings(config));
    SoundSettings settings;
    // value_or falls back on the member's own initial value, which keeps the defaults in the
    // struct alone.
    settings.themeName = values.themeName.value_or(settings.themeName);
    settings.eventSounds = values.eventSounds.value_or(settings.eventSounds);
    return settings;
}

} // namespace form::sound
