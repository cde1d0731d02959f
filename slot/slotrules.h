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
    explicit SlotRules(form::FormServices &form);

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
    form::Timer &m_reel1Timer;
    form::Timer &m_reel2Timer;
    form::Timer &m_reel3Timer;
    form::Button &m_firstStop;
    form::Button &m_secondStop;
    form::Button &m_thirdStop;
    form::Label &m_reel1Label;
    form::Label &m_reel2Label;
    form::Label &m_reel3Label;
    form::Label &m_creditsLabel;
    SlotState m_state;
};

} // namespace slot
