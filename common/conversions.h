#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Number <-> text as the programs show and read them. None of these depends on
// the C library's locale: a user with a decimal comma still sees "0.01".
namespace form {

// "10", "-1": decimal digits, a minus sign for negatives, no padding.
std::string intToText(std::int64_t value);

// At most 15 significant digits, no trailing zeros, "." as the point and a zero
// before it: "0.01", "1", "9.99999999999983".
std::string doubleToText(double value);

// A decimal number with optional sign, fraction and exponent, blanks around it
// allowed. Full-width forms typed through an input method ("３．０", "－５",
// the ideographic space) read as their ASCII twins. Anything else ("inf",
// "nan", "3abc") and any value a double cannot hold (1e999, 1e-999) gives no
// number.
std::optional<double> textToDouble(const std::string &text);

// textToDouble() read through fast_float rather than the C++ library's
// from_chars, which some libraries lack for doubles (emscripten's): the same
// answer for every text. Built everywhere, so that it is held to from_chars.
std::optional<double> textToDoubleThroughFastFloat(const std::string &text);

} // namespace form
