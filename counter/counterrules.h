#pragma once

#include "formservices.h"

#include <cstdint>
#include <string>

namespace counter {

struct CountStep {
    std::int32_t clickCount; // the count after the click
    bool targetMet;
};

// One click of the count button at clickCount with the target as typed. The
// count saturates at the largest 32-bit value rather than wrapping to a
// negative one; a click there leaves it standing and meets no target, as a
// target at or below the count already shown is never met. A target that
// is not a number (the empty text included) is never met either.
CountStep countOneMore(std::int32_t clickCount, const std::string &target);

// The controls the counter drives, by their layout names.
struct CounterControls {
    form::TextBox &text1;   // the target
    form::Label &label1;    // the count
    form::Button &command1; // カウント+1
};

// Tallyo: counts the clicks of Command1 into Label1 and finishes when the
// count equals the number typed into Text1.
class CounterRules
{
public:
    CounterRules(form::FormServices &form, const CounterControls &controls);

    void targetChange(); // Text1
    void countClick();   // Command1

private:
    void finish();

    form::FormServices &m_form;
    CounterControls m_controls;
    std::int32_t m_clickCount = 0;
};

} // namespace counter
