/*
 * Reads key files into a map of sections in one pass and splits separated lists. Lines that are
 * neither a section, a pair nor a comment are skipped without an error.
 */
#include "inifile.h"

#include <fstream>
#include <vector>

namespace form::sound {

namespace {

std::string trimmed(const std::string &text)
{
    // Counting \r as blank lets files with CRLF line ends read the same.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

IniFile IniFile::read(const std::filesystem::path &file)
{
    IniFile ini;
    std::ifstream in(file);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // Only the first '=' separates, so a value may contain more of them.
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // A repeated key keeps its last value, and pairs before the first header go under the
        // empty section name.
        ini.m_values[section][trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return ini;
}

std::optional<std::string> IniFile::value(const std::string &section, const std::string &key) const
{
    const auto group = m_values.find(section);
    if (group == m_values.end())
        return std::nullopt;
    const auto entry = group->second.find(key);
    if (entry == group->second.end())
        return std::nullopt;
    return entry->second;
}

std::vector<std::string> splitList(const std::string &list, char separator)
{
    std::vector<std::string> items;
    std::string::size_type from = 0;
    // "a,,b" has size 4: from goes 0, 2, 3, giving "a", an empty item that is dropped, and "b";
    // then from is 5 and the loop ends.
    while (from <= list.size()) {
        auto comma = list.find(separator, from);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string item = trimmed(list.substr(from, comma - from));
        if (!item.empty())
            items.push_back(item);
        from = comma + 1;
    }
    return items;
}

} // namespace form::sound
