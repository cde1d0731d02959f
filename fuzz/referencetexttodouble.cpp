#include "referencetexttodouble.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace fuzz {

namespace {

// The well-formed UTF-8 sequences, row for row as Unicode lists them: the
// range of the lead byte, the range of the byte after it (narrower after E0,
// ED, F0 and F4, which shuts out overlong forms, surrogates and code points
// past U+10FFFF), and the length. Every later byte is 80..BF.
struct SequenceForm {
    unsigned char leadLow, leadHigh, secondLow, secondHigh;
    int length;
};

constexpr SequenceForm kSequenceForms[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

std::optional<std::u32string> decodeStrictly(const std::string &text)
{
    std::u32string codes;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            codes.push_back(lead);
            ++at;
            continue;
        }
        const SequenceForm *form = nullptr;
        for (const SequenceForm &candidate : kSequenceForms)
            if (lead >= candidate.leadLow && lead <= candidate.leadHigh)
                form = &candidate;
        if (!form || text.size() - at < std::size_t(form->length))
            return std::nullopt;
        const auto second = static_cast<unsigned char>(text[at + 1]);
        if (second < form->secondLow || second > form->secondHigh)
            return std::nullopt;
        // The lead byte keeps 7 - length bits of the code point.
        char32_t code = lead & ((1u << (7 - form->length)) - 1);
        for (int k = 1; k < form->length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            if (next < 0x80 || next > 0xBF)
                return std::nullopt;
            code = code * 64 + (next - 0x80);
        }
        codes.push_back(code);
        at += form->length;
    }
    return codes;
}

// What an input method writes for a number, as ASCII; nothing for any other
// code point.
std::optional<std::string> foldInputMethodForms(const std::u32string &codes)
{
    std::string ascii;
    for (const char32_t code : codes) {
        if (code <= 0x7F)
            ascii.push_back(char(code));
        else if (code >= 0xFF01 && code <= 0xFF5E) // FF01 is '!', FF5E is '~'
            ascii.push_back(char('!' + (code - 0xFF01)));
        else if (code == 0x3000)
            ascii.push_back(' ');
        else if (code == 0x2212)
            ascii.push_back('-');
        else
            return std::nullopt;
    }
    return ascii;
}

bool allDigits(const std::string &s)
{
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits], and nothing else:
// strtod would also take leading white space, "inf", "nan" and hexadecimal,
// so none of those may reach it.
bool isPlainDecimal(const std::string &s)
{
    std::string mantissa = s, exponent;
    const std::size_t e = s.find_first_of("eE");
    if (e != std::string::npos) {
        mantissa = s.substr(0, e);
        exponent = s.substr(e + 1);
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
            exponent.erase(0, 1);
        if (exponent.empty() || !allDigits(exponent))
            return false;
    }
    if (!mantissa.empty() && (mantissa[0] == '+' || mantissa[0] == '-'))
        mantissa.erase(0, 1);
    const std::size_t point = mantissa.find('.');
    std::string whole = mantissa, fraction;
    if (point != std::string::npos) {
        whole = mantissa.substr(0, point);
        fraction = mantissa.substr(point + 1);
    }
    return !(whole.empty() && fraction.empty()) && allDigits(whole) && allDigits(fraction);
}

bool mantissaHasNonZeroDigit(const std::string &s)
{
    for (const char c : s) {
        if (c == 'e' || c == 'E')
            return false;
        if (c >= '1' && c <= '9')
            return true;
    }
    return false;
}

locale_t cLocale()
{
    static const locale_t locale = [] {
        const locale_t made = newlocale(LC_ALL_MASK, "C", locale_t(0));
        if (!made) {
            std::fprintf(stderr, "reference: cannot make the C locale\n");
            std::abort();
        }
        return made;
    }();
    return locale;
}

} // namespace

std::optional<double> referenceTextToDouble(const std::string &text)
{
    const std::optional<std::u32string> codes = decodeStrictly(text);
    if (!codes)
        return std::nullopt;
    const std::optional<std::string> folded = foldInputMethodForms(*codes);
    if (!folded)
        return std::nullopt;

    const std::size_t first = folded->find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::nullopt;
    const std::string number = folded->substr(first, folded->find_last_not_of(" \t\r\n") - first + 1);
    if (!isPlainDecimal(number))
        return std::nullopt;

    char *end = nullptr;
    const double value = strtod_l(number.c_str(), &end, cLocale());
    if (end != number.c_str() + number.size()) {
        std::fprintf(stderr, "reference: strtod stopped early in \"%s\"\n", number.c_str());
        std::abort();
    }
    // glibc sets ERANGE for every inexact subnormal as well, so errno cannot
    // tell what a double cannot hold. Too large is an infinity; too small is
    // a zero from digits that are not all zero. A subnormal is a double.
    if (std::isinf(value))
        return std::nullopt;
    if (value == 0 && mantissaHasNonZeroDigit(number))
        return std::nullopt;
    return value;
}

} // namespace fuzz
