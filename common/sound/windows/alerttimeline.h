#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace form::sound {

// The frames of an output stream that plays the alert sound: each ring's
// sound begins at a frame of the stream's own, a fixed delay after the frame
// that played when it rang, and cuts off the sound before it there. The
// beeps keep the rhythm of the rings however late the stream is fed, for as
// long as it is fed before that frame plays.
class AlertTimeline
{
public:
    // samples: whole frames of frameBytes each.
    AlertTimeline(const std::vector<char> &samples, std::size_t frameBytes);

    // A ring while the frame `playing` plays, its sound to begin `delay`
    // frames later, or with the next frame written where that is later.
    void ring(std::uint64_t ring, std::int64_t playing, std::int64_t delay);

    // The next frames of the stream: the sound where a ring has begun it,
    // silence elsewhere.
    void write(char *out, std::size_t frames);

    // The frames written so far.
    std::int64_t written() const { return m_written; }

    // The last ring, once its sound has been written to its end; else 0.
    std::uint64_t playedOut() const;

private:
    struct Start {
        std::int64_t frame;
        std::uint64_t ring;
    };

    const std::vector<char> &m_samples;
    const std::size_t m_frameBytes;
    const std::int64_t m_frames;
    // The sound being written first, and those that begin after it.
    std::deque<Start> m_starts;
    std::int64_t m_written = 0;
};

} // namespace form::sound
