/*
 * Finds where a bell sound starts in a recording by sliding the bell's first 10 ms along it and
 * scoring each position by normalised correlation. The constructor keeps that opening and its
 * energy, which every search then reuses. The resulting sample positions come out in ascending
 * order, and the rhythm figures are computed from them, so both steps need the same sample rate. A
 * separate comparison scores how alike the last audible 20 ms of two sounds are.
 */
#include "beepcounter.h"

#include <algorithm>
#include <cmath>

namespace bench {

namespace {
// Long enough to hold the bell's attack, which nothing later in the bell
// resembles; shorter than the 49 ms between two beeps.
constexpr double kHeadSeconds = 0.010;
// The score is divided by both energies, so a quieter or louder copy of the same shape still
// scores 1.
constexpr double kMatch = 0.9;
// Quieter than this, against the bell's own beginning, is silence with
// noise in it.
constexpr double kQuietestShare = 0.01;
// Two beeps closer than this are one: a correlation peak spreads over a
// few samples.
constexpr double kClosestSeconds = 0.005;
} // namespace

BeepCounter::BeepCounter(const std::vector<float> &bell, int rate) : m_rate(rate)
{
    // A bell shorter than the head is used whole; an empty one leaves the energy at 0, and the
    // search then finds nothing.
    const std::size_t length = std::min(bell.size(), std::size_t(kHeadSeconds * rate));
    m_head.assign(bell.begin(), bell.begin() + std::ptrdiff_t(length));
    for (float sample : m_head)
        m_headEnergy += double(sample) * sample;
}

std::vector<std::size_t> BeepCounter::find(const std::vector<float> &recording) const
{
    std::vector<std::size_t> beeps;
    const std::size_t length = m_head.size();
    // Without the length check the unsigned subtraction below would wrap round.
    if (length == 0 || m_headEnergy <= 0 || recording.size() < length)
        return beeps;
    const std::size_t last = recording.size() - length;
    std::vector<double> match(last + 1, 0.0);
    double energy = 0;
    for (std::size_t i = 0; i < length; ++i)
        energy += double(recording[i]) * recording[i];
    for (std::size_t at = 0; at <= last; ++at) {
        // The window's energy is updated by one sample in and one out instead of being summed
        // again. Rounding can push it just below zero, hence the clamp.
        if (at > 0) {
            energy += double(recording[at + length - 1]) * recording[at + length - 1]
                      - double(recording[at - 1]) * recording[at - 1];
            energy = std::max(energy, 0.0);
        }
        // Skipped positions keep a match of 0. The test also keeps a zero energy out of the
        // division below.
        if (energy < kQuietestShare * m_headEnergy)
            continue;
        double dot = 0;
        for (std::size_t i = 0; i < length; ++i)
            dot += double(recording[at + i]) * m_head[i];
        match[at] = dot / std::sqrt(energy * m_headEnergy);
    }
    const std::size_t closest = std::size_t(kClosestSeconds * m_rate);
    for (std::size_t at = 0; at <= last; ++at) {
        if (match[at] < kMatch)
            continue;
        const std::size_t from = at > closest ? at - closest : 0;
        const std::size_t to = std::min(last, at + closest);
        bool peak = true;
        // Among equal scores the earliest position wins, so a flat top yields one beep.
        for (std::size_t other = from; other <= to && peak; ++other)
            peak = match[other] < match[at] || (match[other] == match[at] && other >= at);
        if (peak && (beeps.empty() || at - beeps.back() > closest))
            beeps.push_back(at);
    }
    return beeps;
}

double endingMatch(const std::vector<float> &bell, const std::vector<float> &recording, int rate)
{
    // Past the last sample above this is the silence after the sound.
    constexpr float kAudible = 0.0005f;
    const std::size_t length = std::size_t(0.020 * rate);
    auto end = [&](const std::vector<float> &sound) {
        std::size_t last = sound.size();
        while (last > 0 && std::abs(sound[last - 1]) <= kAudible)
            --last;
        return last;
    };
    // Aligning both sounds at their last audible sample makes trailing silence of different
    // lengths irrelevant.
    const std::size_t bellEnd = end(bell);
    const std::size_t recordingEnd = end(recording);
    if (bellEnd < length || recordingEnd < length)
        return 0;
    double dot = 0, bellEnergy = 0, recordingEnergy = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double b = bell[bellEnd - length + i];
        const double r = recording[recordingEnd - length + i];
        dot += b * r;
        bellEnergy += b * b;
        recordingEnergy += r * r;
    }
    return bellEnergy > 0 && recordingEnergy > 0 ? dot / std::sqrt(bellEnergy * recordingEnergy) : 0;
}

Rhythm rhythmOf(const std::vector<std::size_t> &beeps, int rate, double intervalMs, double toleranceMs)
{
    Rhythm rhythm;
    rhythm.beeps = beeps.size();
    if (beeps.size() < 2)
        return rhythm;
    std::size_t within = 0;
    for (std::size_t i = 1; i < beeps.size(); ++i) {
        const double gapMs = 1000.0 * double(beeps[i] - beeps[i - 1]) / rate;
        rhythm.longestGapMs = std::max(rhythm.longestGapMs, gapMs);
        if (std::abs(gapMs - intervalMs) <= toleranceMs)
            ++within;
    }
    const double spanSeconds = double(beeps.back() - beeps.front()) / rate;
    // Gaps are counted, not beeps: positions 0, 4800 and 9600 at 48000 Hz are 2 gaps in 0.2 s, so
    // 10 per second.
    rhythm.perSecond = double(beeps.size() - 1) / spanSeconds;
    rhythm.withinTolerance = double(within) / double(beeps.size() - 1);
    return rhythm;
}

} // namespace bench
