#pragma once

#include <optional>
#include <string>

namespace fuzz {

// What form::textToDouble must answer, worked out another way: a strict UTF-8
// decoder, the same folding of full-width forms, the grammar re-stated, and
// the C library's strtod under the C locale. It shares no code with the
// parser it checks.
std::optional<double> referenceTextToDouble(const std::string &text);

} // namespace fuzz
