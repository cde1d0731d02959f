#pragma once

#include "bellplayer.h"
#include "decodedsound.h"
#include "pcmstream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

namespace form::sound {

// What the bell is to sound like, found and decoded on the sound thread.
struct LoadedBell {
    enum class Kind {
        Sound,
        // The user's sound theme silences it.
        Silenced,
        Missing,
    };
    Kind kind = Kind::Missing;
    DecodedSound sound;
};

// The bell on one playback stream of the sound server, through the
// PulseAudio client API, which PipeWire serves as well (pipewire-pulse). The
// connection and the stream open at the first ring, on a thread of their
// own, and stay open for the object's life: a stream per beep costs the
// server and the program far more than the sound itself, and loses the
// rhythm of a beep every 49 ms.
class PulseBell : PcmStream
{
public:
    enum class State {
        Idle,
        Connecting,
        Ready,
        Silenced,
        // No server, no stream or no sound: the platform's bell is left.
        Unavailable,
    };

    struct Identity {
        std::string applicationName;
        std::string applicationId;
    };

    // load runs once, on the sound thread. platformBell runs there too when
    // the bell turns out unavailable while a ring waits for the stream.
    PulseBell(Identity identity, std::function<LoadedBell()> load, std::function<void()> platformBell);
    // Lets a bell still sounding play out, for no longer than the rest of
    // the sound: Tallyo ends right after its last beep.
    ~PulseBell() override;
    PulseBell(const PulseBell &) = delete;
    PulseBell &operator=(const PulseBell &) = delete;

    // Returns at once, never waiting for the server: the state the bell is
    // in, after it was rung or queued to ring as soon as the stream is open.
    State ring();
    State state() const { return m_state; }

private:
    void connect();
    void openStream();
    void becomeReady();
    void becomeUnavailable();
    void ringNow();
    void waitForBellToEnd();

    void write(const void *data, std::size_t bytes, Seek seek) override;

    static void onContextState(pa_context *context, void *self);
    static void onStreamState(pa_stream *stream, void *self);
    static void onDrained(pa_stream *stream, int success, void *self);

    Identity m_identity;
    std::function<LoadedBell()> m_load;
    std::function<void()> m_platformBell;

    // Read without the server lock: the ring that comes while the stream is
    // still opening must not wait for it.
    std::atomic<State> m_state = State::Idle;
    std::atomic<bool> m_ringPending = false;

    pa_threaded_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    DecodedSound m_sound;
    std::unique_ptr<BellPlayer> m_player;
    std::chrono::steady_clock::time_point m_lastRing;

    std::mutex m_drainMutex;
    std::condition_variable m_drainDone;
    bool m_drained = false;
};

} // namespace form::sound
