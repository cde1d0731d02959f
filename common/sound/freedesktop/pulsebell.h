#pragma once

#include "bellconnection.h"
#include "bellplayer.h"
#include "decodedsound.h"
#include "pcmstream.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct pa_context;
struct pa_mainloop_api;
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
// connection and the stream open after the first ring, on a thread of their
// own, and stay open: a stream per beep costs the server and the program far
// more than the sound itself, and loses the rhythm of a beep every 49 ms.
// When the server refuses or goes away, a later ring connects again, as at
// the start (see BellConnection).
class PulseBell : PcmStream
{
public:
    using State = BellConnection::State;
    using Clock = BellConnection::Clock;

    struct Identity {
        std::string applicationName;
        std::string applicationId;
    };

    // load runs once, on the sound thread, at the first connection.
    // platformBell runs there too, for a ring that waited for a connection
    // that failed. now is the clock the retries keep to.
    PulseBell(Identity identity, std::function<LoadedBell()> load, std::function<void()> platformBell,
              std::function<Clock::time_point()> now = &Clock::now);
    // Lets a bell still sounding play out, for no longer than the rest of
    // the sound: Tallyo ends right after its last beep.
    ~PulseBell() override;
    PulseBell(const PulseBell &) = delete;
    PulseBell &operator=(const PulseBell &) = delete;

    // Returns at once, never waiting for the server: Ready when the bell
    // rang, Connecting when it rings as soon as a connection opens (or the
    // sound thread gives it to platformBell), Unavailable and NoSound when
    // this ring is the platform's bell, Silenced when nothing is to sound.
    State ring();
    State state() const { return m_connection.state(); }

private:
    bool startSoundThread();
    void requestConnection();
    void connect();
    void disconnect();
    void openStream();
    void failed();
    void leaveForGood();
    void ringNow();
    void waitForBellToEnd();

    void write(const void *data, std::size_t bytes, Seek seek) override;

    static void onConnectionRequested(pa_mainloop_api *api, void *self);
    static void onDisconnectRequested(pa_mainloop_api *api, void *self);
    static void onContextState(pa_context *context, void *self);
    static void onStreamState(pa_stream *stream, void *self);
    static void onDrained(pa_stream *stream, int success, void *self);

    Identity m_identity;
    std::function<LoadedBell()> m_load;
    std::function<void()> m_platformBell;
    std::function<Clock::time_point()> m_now;
    BellConnection m_connection;

    pa_threaded_mainloop *m_mainloop = nullptr;
    // Sound thread, or with the lock held.
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    bool m_loaded = false;
    bool m_closing = false;
    DecodedSound m_sound;
    std::unique_ptr<BellPlayer> m_player;
    std::chrono::steady_clock::time_point m_lastRing;

    std::mutex m_drainMutex;
    std::condition_variable m_drainDone;
    bool m_drained = false;
};

} // namespace form::sound
