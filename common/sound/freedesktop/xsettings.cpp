/*
 * Reads the desktop settings published on an X screen and turns them into maps of integers and
 * strings. Control runs from finding the owner of the screen's selection, through fetching a
 * property from that owner's window, to a parser that walks the bytes once from front to back. The
 * parser's cursor is shared by all its reads, so they must follow the layout's order, with the
 * byte order set before any multi-byte number. Any failure along the way gives an empty optional,
 * never a partly filled result.
 */
#include "xsettings.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace form::sound {

namespace {

// The property's layout: a byte order, a serial, a count, then each
// setting as a type, its name and a serial, and its value, every part
// padded to four bytes.
class XSettingsReader
{
public:
    XSettingsReader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool skip(std::size_t bytes)
    {
        // m_at never passes m_size, so this subtraction can't wrap; m_at + bytes could, for a huge
        // count.
        if (m_size - m_at < bytes)
            return false;
        m_at += bytes;
        return true;
    }
    bool byte(std::uint8_t &value)
    {
        if (m_at >= m_size)
            return false;
        value = m_data[m_at++];
        return true;
    }
    bool card16(std::uint16_t &value)
    {
        if (m_size - m_at < 2)
            return false;
        const std::uint8_t *p = m_data + m_at;
        value = m_bigEndian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
        m_at += 2;
        return true;
    }
    bool card32(std::uint32_t &value)
    {
        if (m_size - m_at < 4)
            return false;
        const std::uint8_t *p = m_data + m_at;
        value = m_bigEndian
                    ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                    : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        m_at += 4;
        return true;
    }
    bool text(std::size_t length, std::string &value)
    {
        // Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8. Where size_t has 32 bits, a
        // length near its maximum wraps to a small number, which the first test below catches.
        const std::size_t padded = (length + 3) & ~std::size_t(3);
        if (padded < length || m_size - m_at < padded)
            return false;
        value.assign(reinterpret_cast<const char *>(m_data + m_at), length);
        m_at += padded;
        return true;
    }
    void setBigEndian(bool bigEndian) { m_bigEndian = bigEndian; }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_bigEndian = false;
};

enum SettingType : std::uint8_t { Integer = 0, String = 1, Colour = 2 };

// xcb hands over replies allocated with malloc, so they go back through free, not delete.
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The 0 for only_if_exists has the server create a missing name, so XCB_ATOM_NONE here means that
// the request failed.
xcb_atom_t atom(xcb_connection_t *connection, const std::string &name)
{
    ReplyPointer<xcb_intern_atom_reply_t>
        reply(xcb_intern_atom_reply(connection,
                                    xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.c_str()),
                                    nullptr),
              &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

std::optional<XSettings> parseXSettings(const std::uint8_t *data, std::size_t size)
{
    XSettingsReader in(data, size);
    std::uint8_t order = 0;
    std::uint32_t count = 0;
    std::uint32_t serial = 0;
    if (!in.byte(order) || order > 1)
        return std::nullopt;
    in.setBigEndian(order == 1);
    // Three bytes pad the byte order to four. The serial is read only to move past it.
    if (!in.skip(3) || !in.card32(serial) || !in.card32(count))
        return std::nullopt;
    XSettings settings;
    // The count comes from the data, but each setting takes at least 12 bytes, so an overstated
    // count ends in a failed read.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t type = 0;
        std::uint16_t nameLength = 0;
        std::string name;
        if (!in.byte(type) || !in.skip(1) || !in.card16(nameLength) || !in.text(nameLength, name)
            || !in.card32(serial))
            return std::nullopt;
        switch (type) {
        case Integer: {
            std::uint32_t value = 0;
            if (!in.card32(value))
                return std::nullopt;
            // The bits are taken as signed: 0xFFFFFFFF is stored as -1. A repeated name keeps its
            // last value.
            settings.integers[name] = std::int32_t(value);
            break;
        }
        case String: {
            std::uint32_t length = 0;
            std::string value;
            if (!in.card32(length) || !in.text(length, value))
                return std::nullopt;
            settings.strings[name] = value;
            break;
        }
        case Colour:
            // Stepping over the eight bytes leaves the cursor at the next setting.
            if (!in.skip(8))
                return std::nullopt;
            break;
        default:
            // The size of an unknown type's value isn't known, so the next setting can't be found.
            return std::nullopt;
        }
    }
    return settings;
}

std::optional<XSettings> readXSettings(xcb_connection_t *connection)
{
    if (!connection || xcb_connection_has_error(connection))
        return std::nullopt;
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name means DISPLAY: ":0.1" gives screen 1, hence _XSETTINGS_S1 below. If parsing
    // fails, screen stays 0 and host has nothing to free.
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    // The atoms are the server's for its life: asked for once per connection.
    static xcb_connection_t *atomsOf = nullptr;
    static xcb_atom_t selection = XCB_ATOM_NONE;
    static xcb_atom_t property = XCB_ATOM_NONE;
    if (atomsOf != connection) {
        selection = atom(connection, "_XSETTINGS_S" + std::to_string(screen));
        property = atom(connection, "_XSETTINGS_SETTINGS");
        atomsOf = connection;
    }
    if (selection == XCB_ATOM_NONE || property == XCB_ATOM_NONE)
        return std::nullopt;
    ReplyPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    // A manager's settings are a few kilobytes; 64 KiB is far beyond any.
    ReplyPointer<xcb_get_property_reply_t> value(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, owner->owner, property, property, 0, 16384),
                               nullptr),
        &std::free);
    // A property that doesn't exist comes back with format 0.
    if (!value || value->format != 8)
        return std::nullopt;
    // The bytes lie inside the reply, which value frees on return; the parser copies what it
    // keeps.
    return parseXSettings(static_cast<const std::uint8_t *>(xcb_get_property_value(value.get())),
                          std::size_t(xcb_get_property_value_length(value.get())));
}

} // namespace form::sound
