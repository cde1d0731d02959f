#pragma once

#include <cstddef>
#include <vector>

namespace bench {

// Finds the beeps in a recording of the sound server's output. Each beep
// starts the bell again from its first sample, cutting off the one before,
// so the recording is a chain of bell beginnings: a beep is a place where
// the recording matches the bell's first milliseconds (normalized
// correlation, so the volume does not matter), at a peak of that match.
class BeepCounter
{
public:
    // bell and recording: mono, at the same rate.
    BeepCounter(const std::vector<float> &bell, int rate);

    // The first sample of each beep.
    std::vector<std::size_t> find(const std::vector<float> &recording) const;

private:
    std::vector<float> m_head;
    double m_headEnergy = 0;
    int m_rate;
};

// How closely the recording's last sounding milliseconds match the bell's
// own (normalized correlation, 1 for the same): a bell cut off before its
// end matches poorly.
double endingMatch(const std::vector<float> &bell, const std::vector<float> &recording, int rate);

// The rhythm of the beeps found, against the interval they were rung at.
struct Rhythm {
    std::size_t beeps = 0;
    double perSecond = 0;       // from the first beep to the last
    double withinTolerance = 0; // share of the intervals
    double longestGapMs = 0;
};

Rhythm rhythmOf(const std::vector<std::size_t> &beeps, int rate, double intervalMs, double toleranceMs);

} // namespace bench
