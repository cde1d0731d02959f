#pragma once

#include "formservices.h"

#include <cstdint>

namespace slot {

struct SlotState {
    std::int16_t reel1 = 0; // 0 until its first tick, then 1, 2, 3, 1, ...
    std::int16_t reel2 = 0;
    std::int16_t reel3 = 0;
    std::int16_t credits = 0; // 10 once the load handler has run
};

// The controls the game drives, by their layout names.
struct SlotControls {
    form::Timer &timer1;    // reel 1
    form::Timer &timer2;    // reel 2
    form::Timer &timer3;    // reel 3
    form::Button &command2; // STOP 1
    form::Button &command3; // STOP 2
    form::Button &command4; // STOP 3
    form::Label &label1;    // reel 1's digit
    form::Label &label2;    // reel 2's digit
    form::Label &label3;    // reel 3's digit
    form::Label &label4;    // the credits
};

// The slot game: start spins the three reels and costs a credit, the STOP
// buttons halt them left to right, three equal shown digits pay 2 credits,
// and a third STOP that leaves no credits ends the game.
//
// No click disables its own button and start is never disabled, so every
// click repeats its action: the order of the STOPs holds only through the
// enabled flags each click sets for the next button.
class SlotRules
{
public:
    SlotRules(form::FormServices &form, const SlotControls &controls);

    void load();             // Form1, before the window is first shown
    void startClick();       // Command1
    void reelTick(int reel); // Timer1, Timer2, Timer3 for reel 1, 2, 3
    void firstStopClick();   // Command2
    void secondStopClick();  // Command3
    void thirdStopClick();   // Command4

    const SlotState &state() const { return m_state; }

private:
    void fever();
    void showCredits();

    form::FormServices &m_form;
    SlotControls m_controls;
    SlotState m_state;
};

} // namespace slot
