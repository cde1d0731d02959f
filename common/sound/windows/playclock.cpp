#include "playclock.h"

#include <cmath>

namespace form::sound {

namespace {
// Each report moves the clock this share of the way to it: over the fifty
// reports of half a second, a step of a period averages out.
constexpr double kNudge = 0.02;
// A report this far off is a device that stopped or jumped, not a step.
constexpr double kFarSeconds = 0.1;
} // namespace

double PlayClock::frameAt(Clock::time_point at) const
{
    return m_anchorFrame + std::chrono::duration<double>(at - m_anchorTime).count() * m_rate;
}

void PlayClock::observe(Clock::time_point at, std::int64_t playing)
{
    const double off = m_set ? double(playing) - frameAt(at) : 0;
    if (!m_set || std::abs(off) > kFarSeconds * m_rate) {
        m_anchorFrame = double(playing);
    } else {
        m_anchorFrame = frameAt(at) + kNudge * off;
    }
    m_anchorTime = at;
    m_set = true;
}

std::int64_t PlayClock::playingAt(Clock::time_point at) const
{
    return m_set ? std::int64_t(std::llround(frameAt(at))) : 0;
}

} // namespace form::sound
