#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace form::sound {

// The settings an XSettings manager publishes on an X screen (gsd-xsettings
// on GNOME's Xorg session, xfsettingsd, MATE's and Cinnamon's daemons):
// integers and strings by name; colours are not kept.
struct XSettings {
    std::map<std::string, std::int32_t> integers;
    std::map<std::string, std::string> strings;
};

// The _XSETTINGS_SETTINGS property's bytes; nothing where they are not in
// its form.
std::optional<XSettings> parseXSettings(const std::uint8_t *data, std::size_t size);

// What the manager of the DISPLAY's screen publishes; nothing where none
// runs.
std::optional<XSettings> readXSettings(xcb_connection_t *connection);

} // namespace form::sound
