/*
 * Adds one to the count at each click and finishes when the result equals the typed target. The
 * new count is stored and shown before the finish, so the label is current by the time the message
 * is asked for. The target is read afresh at each click.
 */
#include "counterrules.h"

#include "conversions.h"

#include <limits>
#include <optional>

namespace counter {

CountStep countOneMore(std::int32_t clickCount, const std::string &target)
{
    if (clickCount == std::numeric_limits<std::int32_t>::max())
        return {clickCount, false};
    const std::int32_t next = clickCount + 1;
    const std::optional<double> number = form::textToDouble(target);
    // Both sides are doubles, which hold every 32-bit integer exactly, so 2.5 meets neither 2 nor
    // 3.
    return {next, number && *number == static_cast<double>(next)};
}

CounterRules::CounterRules(form::FormServices &form, const CounterControls &controls)
    : m_form(form),
      m_controls(controls)
{}

// Once enabled the button stays so, even when the box is emptied again.
void CounterRules::targetChange() { m_controls.command1.setEnabled(true); }

void CounterRules::countClick()
{
    const CountStep step = countOneMore(m_clickCount, m_controls.text1.currentText());
    m_clickCount = step.clickCount;
    m_controls.label1.setCaption(form::intToText(m_clickCount));
    if (step.targetMet) {
        m_form.beep();
        finish();
    }
}

void CounterRules::finish()
{
    m_form.showMessage("これで全部です。");
    m_form.closeWindow();
}

} // namespace counter
