// libFuzzer target: every input must get the same answer from
// form::textToDouble as from the reference, bit for bit, and the same from
// its reading through fast_float (a C++ library's without from_chars), or the
// run aborts.

#include "conversions.h"
#include "referencetexttodouble.h"

#include <bit>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool sameAnswer(const std::optional<double> &a, const std::optional<double> &b)
{
    if (!a || !b)
        return !a && !b;
    // Bit for bit, so that -0 and 0 differ.
    return std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

void printAnswer(const char *who, const std::optional<double> &answer)
{
    if (answer)
        std::fprintf(stderr, "  %-14s %.17g (%a)\n", who, *answer, *answer);
    else
        std::fprintf(stderr, "  %-14s no number\n", who);
}

[[noreturn]] void reportDisagreement(const char *parser, const std::string &text,
                                     const std::optional<double> &parsed,
                                     const std::optional<double> &expected)
{
    std::setlocale(LC_ALL, "C"); // print "0x1.8p+1", not the comma locale's "0x1,8p+1"
    std::fprintf(stderr, "%s disagrees with the reference on \"", parser);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\')
            std::fputc(byte, stderr);
        else
            std::fprintf(stderr, "\\x%02x", byte);
    }
    std::fprintf(stderr, "\" (%zu bytes)\n", text.size());
    printAnswer(parser, parsed);
    printAnswer("reference", expected);
    std::abort();
}

struct KnownAnswer {
    const char *text;
    std::optional<double> value;
};

// Pins the reference to the documented answers, so that it cannot drift into
// agreeing with a wrong parser.
const KnownAnswer kKnownAnswers[] = {
    {" +2.5e1\t", 25.0},
    {"-0", -0.0},
    {"\xef\xbc\x8d\xef\xbc\x95", -5.0}, // full-width "-5"
    {"\xe3\x80\x80"
     "3."
     "\xe3\x80\x80",
     3.0}, // ideographic spaces
    {"\xe2\x88\x92"
     "1",
     -1.0},                                               // minus sign
    {"4.9e-324", 0x1p-1074},                              // the least subnormal
    {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022}, // the greatest subnormal
    {"1.7976931348623158e308", 0x1.fffffffffffffp1023},
    {"1.7976931348623159e308", std::nullopt}, // rounds to infinity
    {"2.4e-324", std::nullopt},               // rounds to zero
    {"2,5", std::nullopt},
    {"0x10", std::nullopt},
    {"inf", std::nullopt},
    {"\r\n3\n", 3.0}, // line endings as pasted
    {"1\n2", std::nullopt},
    {"\xc0\xb3", std::nullopt}, // overlong '3'
    {"3\xff", std::nullopt},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    for (const KnownAnswer &row : kKnownAnswers) {
        const std::optional<double> expected = fuzz::referenceTextToDouble(row.text);
        if (!sameAnswer(expected, row.value)) {
            std::fprintf(stderr, "the reference is wrong on \"%s\"\n", row.text);
            printAnswer("reference", expected);
            printAnswer("documented", row.value);
            std::abort();
        }
    }
    // The parser must read "." as the point under any locale, so it runs
    // under a decimal-comma one where the machine has it.
    for (const char *locale : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, locale)) {
            std::fprintf(stderr, "INFO: textToDouble runs under the %s locale\n", locale);
            return 0;
        }
    }
    std::fprintf(stderr, "INFO: no decimal-comma locale here; textToDouble runs under C\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::optional<double> parsed = form::textToDouble(text);
    const std::optional<double> expected = fuzz::referenceTextToDouble(text);
    if (!sameAnswer(parsed, expected))
        reportDisagreement("textToDouble", text, parsed, expected);
    const std::optional<double> throughFastFloat = form::textToDoubleThroughFastFloat(text);
    if (!sameAnswer(throughFastFloat, expected))
        reportDisagreement("fast_float", text, throughFastFloat, expected);
    return 0;
}
