#include "soundthemename.h"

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
// already links, so it is there wherever the programs run. It stays loaded:
// GSettings' backend may have started threads of its own.
class GnomeSoundSetting
{
public:
    GnomeSoundSetting()
    {
        m_gio = dlopen("libgio-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!m_gio)
            return;
        resolve(m_defaultSource, "g_settings_schema_source_get_default");
        resolve(m_lookup, "g_settings_schema_source_lookup");
        resolve(m_schemaUnref, "g_settings_schema_unref");
        resolve(m_newFull, "g_settings_new_full");
        resolve(m_userValue, "g_settings_get_user_value");
        resolve(m_getString, "g_settings_get_string");
        resolve(m_variantString, "g_variant_get_string");
        resolve(m_variantUnref, "g_variant_unref");
        resolve(m_objectUnref, "g_object_unref");
        resolve(m_free, "g_free");
    }
    GnomeSoundSetting(const GnomeSoundSetting &) = delete;
    GnomeSoundSetting &operator=(const GnomeSoundSetting &) = delete;

    // The user's own value, or else the key's default (a distribution may
    // override the schema's). Nothing where GNOME's schema is not installed:
    // GSettings aborts the program on an unknown schema.
    std::optional<std::string> read(bool userValueOnly)
    {
        if (!m_resolved)
            return std::nullopt;
        GSettingsSchemaSource *source = m_defaultSource();
        GSettingsSchema *schema = source ? m_lookup(source, "org.gnome.desktop.sound", TRUE) : nullptr;
        if (!schema)
            return std::nullopt;
        GSettings *settings = m_newFull(schema, nullptr, nullptr);
        m_schemaUnref(schema);
        std::string name;
        if (userValueOnly) {
            if (GVariant *value = m_userValue(settings, "theme-name")) {
                name = m_variantString(value, nullptr);
                m_variantUnref(value);
            }
        } else if (gchar *value = m_getString(settings, "theme-name")) {
            name = value;
            m_free(value);
        }
        m_objectUnref(settings);
        if (name.empty())
            return std::nullopt;
        return name;
    }

private:
    template <typename Function> void resolve(Function &function, const char *symbol)
    {
        function = reinterpret_cast<Function>(dlsym(m_gio, symbol));
        m_resolved = m_resolved && function;
    }

    void *m_gio = nullptr;
    bool m_resolved = true;
    decltype(&g_settings_schema_source_get_default) m_defaultSource = nullptr;
    decltype(&g_settings_schema_source_lookup) m_lookup = nullptr;
    decltype(&g_settings_schema_unref) m_schemaUnref = nullptr;
    decltype(&g_settings_new_full) m_newFull = nullptr;
    decltype(&g_settings_get_user_value) m_userValue = nullptr;
    decltype(&g_settings_get_string) m_getString = nullptr;
    decltype(&g_variant_get_string) m_variantString = nullptr;
    decltype(&g_variant_unref) m_variantUnref = nullptr;
    decltype(&g_object_unref) m_objectUnref = nullptr;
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
    return runtime && *runtime && fs::exists(fs::path(runtime) / "bus", error);
}

bool onKdeDesktop()
{
    const char *desktops = std::getenv("XDG_CURRENT_DESKTOP");
    return desktops && std::strstr(desktops, "KDE");
}

std::optional<std::string> kdeSoundThemeName(const std::vector<fs::path> &configDirectories)
{
    for (const fs::path &directory : configDirectories)
        if (auto name = IniFile::read(directory / "kdeglobals").value("Sounds", "Theme");
            name && !name->empty())
            return name;
    return std::nullopt;
}

} // namespace

std::optional<std::string> gtkSoundThemeName(const std::vector<fs::path> &configDirectories)
{
    for (const fs::path &directory : configDirectories)
        for (const char *gtk : {"gtk-4.0", "gtk-3.0"})
            if (auto name =
                    IniFile::read(directory / gtk / "settings.ini").value("Settings", "gtk-sound-theme-name");
                name && !name->empty())
                return name;
    return std::nullopt;
}

std::vector<fs::path> configDirectories(const char *configHome, const char *configDirs, const char *home)
{
    std::vector<fs::path> directories;
    if (configHome && *configHome)
        directories.emplace_back(configHome);
    else if (home && *home)
        directories.push_back(fs::path(home) / ".config");
    const std::string dirs = configDirs && *configDirs ? configDirs : "/etc/xdg";
    for (const std::string &dir : splitList(dirs, ':'))
        directories.emplace_back(dir);
    return directories;
}

std::string userSoundThemeName()
{
    const auto config = configDirectories(std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_CONFIG_DIRS"),
                                          std::getenv("HOME"));
    if (onKdeDesktop())
        if (auto name = kdeSoundThemeName(config))
            return *name;
    std::optional<GnomeSoundSetting> gnome;
    if (hasSessionBus())
        gnome.emplace();
    if (gnome)
        if (auto name = gnome->read(true))
            return *name;
    if (auto name = gtkSoundThemeName(config))
        return *name;
    if (gnome)
        if (auto name = gnome->read(false))
            return *name;
    return "freedesktop";
}

} // namespace form::sound
