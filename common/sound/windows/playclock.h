#pragma once

#include <chrono>
#include <cstdint>

namespace form::sound {

// Which frame of an output stream plays at a given time. The device tells
// only how much it still holds, and some tell it in steps of their period
// (Wine's PulseAudio driver in steps of 10 ms), so each report is taken as a
// nudge to a clock that runs at the stream's rate: beeps placed by it keep
// their spacing to the frame. A device that stalls, as a stream at its start
// does under Wine, is followed within a second or two, and one far off
// (a tenth of a second) at once.
class PlayClock
{
public:
    using Clock = std::chrono::steady_clock;

    explicit PlayClock(double framesPerSecond) : m_rate(framesPerSecond) {}

    // The device reported, at `at`, that the frame `playing` plays.
    void observe(Clock::time_point at, std::int64_t playing);

    // The frame that plays at `at`, by the clock.
    std::int64_t playingAt(Clock::time_point at) const;

private:
    double frameAt(Clock::time_point at) const;

    const double m_rate;
    bool m_set = false;
    Clock::time_point m_anchorTime;
    double m_anchorFrame = 0;
};

} // namespace form::sound
