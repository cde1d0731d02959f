/*
 * Lays the sounds of successive rings along one stream of frames. ring() queues where a sound
 * begins, write() fills the next buffer from that queue and moves m_written on, and playedOut()
 * compares the two. Nothing here locks, so calls must not overlap, and the samples are held by
 * reference and must outlive the timeline.
 */
#include "alerttimeline.h"

#include <algorithm>
#include <cstring>

namespace form::sound {

AlertTimeline::AlertTimeline(const std::vector<char> &samples, std::size_t frameBytes)
    : m_samples(samples),
      m_frameBytes(std::max<std::size_t>(frameBytes, 1)),
      m_frames(std::int64_t(samples.size() / m_frameBytes))
{}

void AlertTimeline::ring(std::uint64_t ring, std::int64_t playing, std::int64_t delay)
{
    // Playing 1000 with a delay of 480 gives 1480, but 2000 if that many frames are already
    // written.
    const std::int64_t frame = std::max(playing + delay, m_written);
    // A ring's sound cuts off any that would begin after it.
    while (!m_starts.empty() && m_starts.back().frame >= frame)
        m_starts.pop_back();
    m_starts.push_back({frame, ring});
}

void AlertTimeline::write(char *out, std::size_t frames)
{
    const std::int64_t end = m_written + std::int64_t(frames);
    // Each pass fills one stretch, up to the next start or the buffer's end.
    while (m_written < end) {
        // The sound that plays here gives way to the next at its start.
        while (m_starts.size() > 1 && m_starts[1].frame <= m_written)
            m_starts.pop_front();
        std::int64_t until = end;
        if (m_starts.size() > 1)
            until = std::min(until, m_starts[1].frame);
        char *at = out + std::size_t(m_written - (end - std::int64_t(frames))) * m_frameBytes;
        if (m_starts.empty() || m_starts.front().frame > m_written) {
            if (!m_starts.empty())
                until = std::min(until, m_starts.front().frame);
            std::memset(at, 0, std::size_t(until - m_written) * m_frameBytes);
        } else {
            const std::int64_t offset = m_written - m_starts.front().frame;
            // What is left of the sound, and none once it is over: 90 frames into a sound of 100,
            // a stretch of 30 gets 10 frames of sound and 20 of silence.
            const std::int64_t sounding = std::clamp<std::int64_t>(m_frames - offset, 0, until - m_written);
            if (sounding > 0)
                std::memcpy(at, m_samples.data() + std::size_t(offset) * m_frameBytes,
                            std::size_t(sounding) * m_frameBytes);
            std::memset(at + std::size_t(sounding) * m_frameBytes, 0,
                        std::size_t(until - m_written - sounding) * m_frameBytes);
        }
        m_written = until;
    }
}

std::uint64_t AlertTimeline::playedOut() const
{
    // A second start in the queue means that a later ring has yet to sound.
    if (m_starts.size() != 1 || m_starts.front().frame + m_frames > m_written)
        return 0;
    return m_starts.front().ring;
}

} // namespace form::sound
