#pragma once

#include <atomic>
#include <chrono>

namespace form::sound {

// Where the bell stands with the sound server, and what each ring does about
// it. Rings come on the UI thread and never wait; connections open and fail
// on the sound thread. A connection refused, or a server gone away, is tried
// again by a later ring, never sooner than a second after the last try: a
// program beeping twenty times a second with no server knocks once a second,
// and one that does not beep not at all. Meanwhile each ring is the
// platform's bell.
class BellConnection
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kRetryInterval{1};

    enum class State {
        Idle,
        Connecting,
        Ready,
        // No server or no stream, for now.
        Unavailable,
        // No sound to play, for good.
        NoSound,
    };

    enum class Ring {
        // On the open stream, at once.
        Play,
        // Once the connection under way opens, or by the platform's bell if it
        // fails.
        Wait,
        // As Wait, for a connection the caller is to start on the sound thread.
        Connect,
        PlatformBell,
    };

    // On the UI thread.
    Ring ring(Clock::time_point now);

    // On the sound thread, as the connection under way opens or fails; each
    // says whether a ring waited for it, which is then the caller's to play.
    bool opened();
    bool failed();
    bool lackSound();

    State state() const { return m_state; }

private:
    bool settle(State state);

    std::atomic<State> m_state = State::Idle;
    std::atomic<bool> m_ringWaits = false;
    // Read and written on the UI thread only.
    Clock::time_point m_lastTry;
};

} // namespace form::sound
