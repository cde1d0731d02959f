#include "slotrules.h"

#include "conversions.h"

#include <algorithm>
#include <limits>

namespace slot {

namespace {

constexpr int kLoadCredits = 10;
constexpr int kSpinCost = 1;
constexpr int kFeverBonus = 2;

// credits is a 16-bit field: start clicks can drive it down and repeated
// third STOPs up without end, so it stays at the limit rather than wrapping
// round to the other end of the range.
std::int16_t addCredits(std::int16_t credits, int amount)
{
    const int sum = int(credits) + amount;
    return std::int16_t(std::clamp(sum, int(std::numeric_limits<std::int16_t>::min()),
                                   int(std::numeric_limits<std::int16_t>::max())));
}

// A reel steps 1, 2, 3 and round again; 0 is only its value before the first tick.
std::int16_t nextDigit(std::int16_t value)
{
    const int next = value + 1;
    return std::int16_t(next == 4 ? 1 : next);
}

void step(std::int16_t &reel, form::Label &label)
{
    reel = nextDigit(reel);
    label.setCaption(form::intToText(reel));
}

} // namespace

SlotRules::SlotRules(form::FormServices &form, const SlotControls &controls)
    : m_form(form),
      m_controls(controls)
{}

// Label4 already shows the "10" of the layout, so load leaves it alone.
void SlotRules::load() { m_state.credits = addCredits(m_state.credits, kLoadCredits); }

void SlotRules::startClick()
{
    m_controls.timer1.setOn(true);
    m_controls.timer2.setOn(true);
    m_controls.timer3.setOn(true);
    m_controls.command2.setEnabled(true);
    m_controls.command3.setEnabled(false);
    m_controls.command4.setEnabled(false);
    m_state.credits = addCredits(m_state.credits, -kSpinCost);
    showCredits();
}

void SlotRules::reelTick(int reel)
{
    switch (reel) {
    case 1:
        step(m_state.reel1, m_controls.label1);
        break;
    case 2:
        step(m_state.reel2, m_controls.label2);
        break;
    case 3:
        step(m_state.reel3, m_controls.label3);
        m_form.beep();
        break;
    }
}

void SlotRules::firstStopClick()
{
    m_controls.timer1.setOn(false);
    m_controls.command3.setEnabled(true);
}

void SlotRules::secondStopClick()
{
    m_controls.timer2.setOn(false);
    m_controls.command4.setEnabled(true);
}

// The third STOP is usable only after the second, and the second only after
// the first since the last start, so reels 1 and 2 are already still here:
// with reel 3 off no tick or beep can come while a message is open.
void SlotRules::thirdStopClick()
{
    m_controls.timer3.setOn(false);
    // The shown texts are compared, not the values: before its first tick a
    // reel reads "0", and three such reels are a match.
    if (m_controls.label1.caption() == m_controls.label2.caption()
        && m_controls.label2.caption() == m_controls.label3.caption())
        fever();
    showCredits();
    if (m_state.credits <= 0) {
        m_form.showMessage("Game Over!!");
        m_form.closeWindow();
    }
}

void SlotRules::fever()
{
    m_form.showMessage("ふぃーばー!!");
    m_state.credits = addCredits(m_state.credits, kFeverBonus);
    showCredits();
}

void SlotRules::showCredits() { m_controls.label4.setCaption(form::intToText(m_state.credits)); }

} // namespace slot
