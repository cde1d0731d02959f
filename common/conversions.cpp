#include "conversions.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace form {

std::string intToText(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string doubleToText(double value)
{
    if (value == 0.0)
        return "0"; // also for -0.0
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

namespace {

// Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes give 0xFFFD.
char32_t nextCodePoint(const std::string &text, std::size_t &i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // An overlong form ("\xC0\xB3" for '3') is malformed, not the character
    // it spells.
    constexpr char32_t leastOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < leastOfLength[length]) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return code;
}

// Folds what an input method writes for a number ("３．０", "－５", the
// ideographic space) to ASCII; returns nothing for any other non-ASCII text.
std::optional<std::string> foldToAscii(const std::string &text)
{
    std::string ascii;
    ascii.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t code = nextCodePoint(text, i);
        if (code < 0x80)
            ascii += static_cast<char>(code);
        else if (code >= 0xFF01 && code <= 0xFF5E) // full-width ASCII forms
            ascii += static_cast<char>(code - 0xFF01 + 0x21);
        else if (code == 0x3000) // ideographic space
            ascii += ' ';
        else if (code == 0x2212) // minus sign
            ascii += '-';
        else
            return std::nullopt;
    }
    return ascii;
}

// A line ending is a blank too: a number copied with its line, or pasted
// from a list, keeps it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Sign, digits with an optional point, optional exponent: nothing else, so
// that "inf", "nan" and hexadecimal forms stay out.
bool isDecimalNumber(const std::string &s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == s.size();
}

// A double from a plain decimal number (isDecimalNumber(), no plus sign),
// with from_chars' answer: out of range for a value a double cannot hold.
using DecimalReader = bool (*)(const std::string &number, double &value);

// A library without it declares it deleted, and says so by leaving out the
// feature's macro.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
bool readWithFromChars(const std::string &number, double &value)
{
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    return result.ec == std::errc() && result.ptr == number.data() + number.size();
}
constexpr DecimalReader kLibraryReader = readWithFromChars;
#else
bool readWithFastFloat(const std::string &number, double &value);
constexpr DecimalReader kLibraryReader = readWithFastFloat;
#endif

// fast_float rounds as from_chars does, but before its version 6 it gave too
// large and too small values as an infinity and a zero, without an error.
bool readWithFastFloat(const std::string &number, double &value)
{
    const auto result = fast_float::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size() || std::isinf(value))
        return false;
    if (value == 0) {
        const std::size_t exponent = number.find_first_of("eE");
        if (number.find_first_of("123456789") < exponent)
            return false;
    }
    return true;
}

std::optional<double> readText(const std::string &text, DecimalReader reader)
{
    const std::optional<std::string> folded = foldToAscii(text);
    if (!folded)
        return std::nullopt;
    std::size_t first = 0, last = folded->size();
    while (first < last && isBlank((*folded)[first]))
        ++first;
    while (last > first && isBlank((*folded)[last - 1]))
        --last;
    std::string number = folded->substr(first, last - first);
    if (!isDecimalNumber(number))
        return std::nullopt;
    if (number[0] == '+') // from_chars takes no plus sign
        number.erase(0, 1);

    double value = 0;
    if (!reader(number, value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> textToDouble(const std::string &text) { return readText(text, kLibraryReader); }

std::optional<double> textToDoubleThroughFastFloat(const std::string &text)
{
    return readText(text, readWithFastFloat);
}

} // namespace form
