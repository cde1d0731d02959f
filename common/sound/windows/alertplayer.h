#pragma once

#include "alertsound.h"
#include "alertvoice.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace form::sound {

// What a player rings on, each part called on its sound thread.
struct AlertOutput {
    // The sound, read once, at the first ring.
    std::function<AlertSound()> load;
    // A voice on the device for that sound, or none where there is no
    // device. The voice calls ended(ring), from any thread, once the sound
    // it started for that ring has played out, and never after it is gone.
    std::function<std::unique_ptr<AlertVoice>(const AlertSound &sound,
                                              std::function<void(std::uint64_t ring)> ended)>
        open;
    // For a sound that cannot be played.
    std::function<void()> fallback;
    // Whenever nothing is left to do until the next ring; for a test that
    // must know the thread has done what a ring or an end asked.
    std::function<void()> settled = {};
};

// Rings the alert sound from a thread of its own, so that the caller never
// waits for the device. The voice opens at a ring and stays open while rings
// come; each ring starts the sound again from its beginning, on the same
// stream, and rings that come while one is being started are one. Once the
// last sound has played out and the device has had drainTime to sound it,
// the voice closes: a program that stands still holds no device and wakes
// for nothing.
class AlertPlayer
{
public:
    using Clock = std::chrono::steady_clock;

    explicit AlertPlayer(AlertOutput output, Clock::duration drainTime = std::chrono::milliseconds(250));
    // Lets the sound still sounding play out, for no longer than the rest of
    // it and drainTime: Tallyo ends right after its last beep.
    ~AlertPlayer();
    AlertPlayer(const AlertPlayer &) = delete;
    AlertPlayer &operator=(const AlertPlayer &) = delete;

    void ring();

    // A device that failed is tried again at a ring this long after.
    static constexpr Clock::duration kRetryAfter = std::chrono::seconds(2);

private:
    void run();
    void start(std::uint64_t ring, Clock::time_point rungAt);
    void ended(std::uint64_t ring);
    void close(std::unique_lock<std::mutex> &lock);

    AlertOutput m_output;
    const Clock::duration m_drainTime;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_rung = false;
    // When the last ring came: rings taken together sound at the last one's time.
    Clock::time_point m_rungAt;
    bool m_ending = false;
    // The ring the voice last started, and the last one it reported ended.
    std::uint64_t m_started = 0;
    std::uint64_t m_ended = 0;

    // The sound thread's alone.
    std::optional<AlertSound> m_sound;
    std::unique_ptr<AlertVoice> m_voice;
    Clock::time_point m_startedAt;
    std::optional<Clock::time_point> m_failedAt;
    std::chrono::microseconds m_length{0};

    std::thread m_thread;
};

} // namespace form::sound
