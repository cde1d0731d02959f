#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace form::sound {

// The key files of the sound theme index and of the desktops' settings:
// [Section] lines and Key=Value pairs, '#' comments. Localized keys
// (Name[fr]) are kept under their full name and never asked for.
class IniFile
{
public:
    // An unreadable file reads as an empty one: a missing settings file is
    // the usual case, not an error.
    static IniFile read(const std::filesystem::path &file);

    bool isEmpty() const { return m_values.empty(); }
    std::optional<std::string> value(const std::string &section, const std::string &key) const;

private:
    std::map<std::string, std::map<std::string, std::string>> m_values;
};

// "a, b,c" as {"a", "b", "c"}; empty items dropped. Also splits the XDG
// folder lists, with ':'.
std::vector<std::string> splitList(const std::string &list, char separator = ',');

} // namespace form::sound
