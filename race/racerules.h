#pragma once

#include "formservices.h"

#include <optional>
#include <string>
#include <vector>

namespace race {

enum class Level { Beginner, Intermediate, Advanced };

// Milliseconds between two steps of the can at each level.
int chaseInterval(Level level);

struct RaceState {
    float playerX = 0;              // left edge of the cockroach, in track units
    float chaserX = 0;              // left edge of the spray can
    std::optional<double> raceTime; // empty until the clock's first tick
    bool decided = false;           // lost or won; every later tick is ignored
};

// The closing grade of an escape after raceTime: the lead-in message and, but
// for a time of exactly 12, the grade itself.
std::vector<std::string> verdictMessages(const std::optional<double> &raceTime);

// The controls the race drives, by their layout names.
struct RaceControls {
    form::Timer &timer1;    // the chase
    form::Timer &timer2;    // the referee
    form::Timer &timer3;    // the clock
    form::Button &command1; // PUSH!!
    form::Image &image1;    // the cockroach
    form::Image &image2;    // the spray can
    form::Label &label1;    // the time display
};

// The race: a cockroach pushed along the track by the player's clicks, a can
// creeping after it on the chase timer, a clock from the first push, and a
// referee that decides the race every 50 ms.
//
// Track units are layout pixels: the cockroach starts 48 units ahead of the
// can and 52 short of the finish line.
class RaceRules
{
public:
    // The two positions start where the layout puts the sprites.
    RaceRules(form::FormServices &form, const RaceControls &controls);

    void levelClick(Level level); // Command2, Command3, Command4
    void pushClick();             // Command1
    void chaseTick();             // Timer1
    void refereeTick();           // Timer2
    void clockTick();             // Timer3

    const RaceState &state() const { return m_state; }

private:
    void showVerdict();

    form::FormServices &m_form;
    RaceControls m_controls;
    RaceState m_state;
};

} // namespace race
