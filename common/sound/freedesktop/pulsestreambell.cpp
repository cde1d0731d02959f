#include "pulsebell.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace form::sound {

namespace {

// A restart overwrites the stream from where the server reads, so what is
// already on its way to the sink still plays first. At 100 ms PulseAudio
// renders in steps so coarse that reel 3's 49 ms beeps come 45 and 60 ms
// apart; below 30 ms the server and this thread wake more for no gain.
constexpr pa_usec_t kTargetLatency = 30 * PA_USEC_PER_MSEC;
// How much the server asks for at a time, rung every 49 ms. PulseAudio's
// own choice serves it best: asked for 20 ms, the server spent 19.5% of a
// core against 4.4%. PipeWire's pulse server, left to choose, now and then
// lets a ring overwrite the one before it unheard (71 to 82 of 82 rings
// heard in 8 runs) and spends 14% of a core; asked for 20 ms it heard 81 to
// 82 of 82 and spent 8% (medians of 4 runs).
constexpr pa_usec_t kPipeWireRequest = 20 * PA_USEC_PER_MSEC;
// What the server may still hold beyond the rest of the sound when the
// program ends: its own buffering of the stream.
constexpr std::chrono::milliseconds kDrainSlack{150};

pa_proplist *applicationProperties(const PulseBell::Identity &identity)
{
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, identity.applicationName.c_str());
    if (!identity.applicationId.empty()) {
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, identity.applicationId.c_str());
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, identity.applicationId.c_str());
    }
    return properties;
}

// The bell on a libpulse stream, driven from a threaded main loop: its
// thread is the sound thread.
class PulseStreamBell final : public PulseBell
{
public:
    PulseStreamBell(Identity identity, std::function<LoadedBell()> load, std::function<void()> platformBell,
                    std::function<Clock::time_point()> now);
    ~PulseStreamBell() override;
    PulseStreamBell(const PulseStreamBell &) = delete;
    PulseStreamBell &operator=(const PulseStreamBell &) = delete;

    State ring() override;
    State state() const override { return m_connection.state(); }

private:
    bool startSoundThread();
    void requestConnection();
    void connect();
    void disconnect();
    void askServer();
    void openStream();
    void failed();
    void leaveForGood();
    void ringNow();
    void waitForBellToEnd();

    static void onConnectionRequested(pa_mainloop_api *api, void *self);
    static void onDisconnectRequested(pa_mainloop_api *api, void *self);
    static void onContextState(pa_context *context, void *self);
    static void onServerInfo(pa_context *context, const pa_server_info *info, void *self);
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
    // Whether this connection's failure has been reported (see failed()).
    bool m_failureReported = false;
    bool m_servedByPipeWire = false;
    bool m_closing = false;
    DecodedSound m_sound;
    std::chrono::steady_clock::time_point m_lastRing;

    std::mutex m_drainMutex;
    std::condition_variable m_drainDone;
    bool m_drained = false;
};

} // namespace

PulseStreamBell::PulseStreamBell(Identity identity, std::function<LoadedBell()> load,
                                 std::function<void()> platformBell, std::function<Clock::time_point()> now)
    : m_identity(std::move(identity)),
      m_load(std::move(load)),
      m_platformBell(std::move(platformBell)),
      m_now(std::move(now))
{}

PulseStreamBell::~PulseStreamBell()
{
    if (!m_mainloop)
        return;
    waitForBellToEnd();
    pa_threaded_mainloop_lock(m_mainloop);
    m_closing = true;
    disconnect();
    pa_threaded_mainloop_unlock(m_mainloop);
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
}

PulseBell::State PulseStreamBell::ring()
{
    switch (m_connection.ring(m_now())) {
    case BellConnection::Ring::Play: {
        pa_threaded_mainloop_lock(m_mainloop);
        // The server may have gone since the state was read.
        const bool ready = m_connection.state() == State::Ready;
        if (ready)
            ringNow();
        pa_threaded_mainloop_unlock(m_mainloop);
        return ready ? State::Ready : State::Unavailable;
    }
    case BellConnection::Ring::Connect:
        if (!m_mainloop && !startSoundThread()) {
            m_connection.failed();
            return State::Unavailable;
        }
        requestConnection();
        return State::Connecting;
    case BellConnection::Ring::Wait:
        return State::Connecting;
    case BellConnection::Ring::PlatformBell:
        break;
    }
    return m_connection.state();
}

bool PulseStreamBell::startSoundThread()
{
    m_mainloop = pa_threaded_mainloop_new();
    if (!m_mainloop)
        return false;
    pa_threaded_mainloop_set_name(m_mainloop, "bell");
    if (pa_threaded_mainloop_start(m_mainloop) == 0)
        return true;
    pa_threaded_mainloop_free(m_mainloop);
    m_mainloop = nullptr;
    return false;
}

// Finding the server may ask the X display for its address and waits for
// the socket: the sound thread does it, not the ring's.
void PulseStreamBell::requestConnection()
{
    pa_threaded_mainloop_lock(m_mainloop);
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(m_mainloop), &PulseStreamBell::onConnectionRequested,
                         this);
    pa_threaded_mainloop_unlock(m_mainloop);
}

void PulseStreamBell::connect()
{
    if (m_closing)
        return;
    disconnect();
    m_failureReported = false;
    pa_proplist *properties = applicationProperties(m_identity);
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_mainloop),
                                             m_identity.applicationName.c_str(), properties);
    pa_proplist_free(properties);
    if (!m_context) {
        failed();
        return;
    }
    pa_context_set_state_callback(m_context, &PulseStreamBell::onContextState, this);
    // No autospawn: a desktop without a sound server gets silence, not a
    // server started behind its back.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        failed();
}

// What a connection that failed or was lost leaves behind goes before the
// next one is made, so a thousand tries leave no more than one.
void PulseStreamBell::disconnect()
{
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
}

// Which server it is, PulseAudio or PipeWire's, decides the stream's request
// size.
void PulseStreamBell::askServer()
{
    if (pa_operation *asked = pa_context_get_server_info(m_context, &PulseStreamBell::onServerInfo, this))
        pa_operation_unref(asked);
    else
        openStream();
}

// On the sound thread, with the lock held. A ring never takes the lock
// while a connection opens, so loading here keeps no beep waiting.
void PulseStreamBell::openStream()
{
    if (!m_loaded) {
        m_loaded = true;
        m_sound = m_load().sound;
    }
    const pa_sample_spec spec{PA_SAMPLE_S16NE, std::uint32_t(m_sound.rate), std::uint8_t(m_sound.channels)};
    if (m_sound.samples.empty() || !pa_sample_spec_valid(&spec)) {
        if (m_connection.lackSound() && m_platformBell)
            m_platformBell();
        leaveForGood();
        return;
    }
    pa_proplist *properties = pa_proplist_new();
    // The desktop's alert volume applies to the event role.
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    pa_proplist_sets(properties, PA_PROP_EVENT_ID, "bell-window-system");
    pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, "Bell");
    m_stream = pa_stream_new_with_proplist(m_context, "Bell", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (!m_stream) {
        failed();
        return;
    }
    pa_stream_set_state_callback(m_stream, &PulseStreamBell::onStreamState, this);
    pa_buffer_attr buffer;
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = std::uint32_t(pa_usec_to_bytes(kTargetLatency, &spec));
    buffer.prebuf = std::uint32_t(-1);
    buffer.minreq =
        m_servedByPipeWire ? std::uint32_t(pa_usec_to_bytes(kPipeWireRequest, &spec)) : std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(-1);
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr)
        < 0)
        failed();
}

// Once for each connection. libpulse tells of one failure twice: with no
// server to be found, through the state callback inside pa_context_connect
// and again by its return value; when the server goes, for the context and
// for its stream. A ring may begin the next try between the two, and a
// second report would settle that try before it is made, its ring given to
// the platform's bell and its stream left without it.
void PulseStreamBell::failed()
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    if (m_connection.failed() && m_platformBell)
        m_platformBell();
}

// From a context callback, where the context cannot go yet: the connection
// is closed right after, and nothing of it reaches the bell meanwhile.
void PulseStreamBell::leaveForGood()
{
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(m_mainloop), &PulseStreamBell::onDisconnectRequested,
                         this);
}

// Each ring starts the bell again from its first sample and cuts off the one
// still sounding, so a beep every 49 ms stays a beep every 49 ms, never a
// queue of them falling behind: one write over what is queued from the
// server's read position. A flush and a write after it would leave the
// queue empty for a moment, in which the server stops the stream and waits
// for its prebuffer again: ringing every 49 ms for 10 s on PulseAudio 16.1
// that way, the longest gap between beeps was 98.9 ms against 52.5 ms, and
// 97.5% of the intervals fell within 49 +- 10 ms against 100% (medians of 7
// runs).
void PulseStreamBell::ringNow()
{
    pa_stream_write(m_stream, m_sound.samples.data(), m_sound.bytes(), nullptr, 0, PA_SEEK_RELATIVE_ON_READ);
    m_lastRing = std::chrono::steady_clock::now();
}

void PulseStreamBell::waitForBellToEnd()
{
    pa_threaded_mainloop_lock(m_mainloop);
    pa_operation *drain = nullptr;
    auto deadline = std::chrono::steady_clock::now();
    if (m_connection.state() == State::Ready && m_lastRing.time_since_epoch().count()) {
        const auto rest = m_lastRing + m_sound.length() - std::chrono::steady_clock::now();
        if (rest.count() > 0) {
            deadline += rest + kDrainSlack;
            drain = pa_stream_drain(m_stream, &PulseStreamBell::onDrained, this);
        }
    }
    pa_threaded_mainloop_unlock(m_mainloop);
    if (!drain)
        return;
    {
        std::unique_lock lock(m_drainMutex);
        m_drainDone.wait_until(lock, deadline, [this] { return m_drained; });
    }
    pa_threaded_mainloop_lock(m_mainloop);
    pa_operation_cancel(drain);
    pa_operation_unref(drain);
    pa_threaded_mainloop_unlock(m_mainloop);
}

void PulseStreamBell::onConnectionRequested(pa_mainloop_api *, void *self)
{
    static_cast<PulseStreamBell *>(self)->connect();
}

void PulseStreamBell::onDisconnectRequested(pa_mainloop_api *, void *self)
{
    static_cast<PulseStreamBell *>(self)->disconnect();
}

void PulseStreamBell::onContextState(pa_context *context, void *self)
{
    auto *bell = static_cast<PulseStreamBell *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        bell->askServer();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        bell->failed();
        break;
    default:
        break;
    }
}

void PulseStreamBell::onServerInfo(pa_context *context, const pa_server_info *info, void *self)
{
    auto *bell = static_cast<PulseStreamBell *>(self);
    if (context != bell->m_context)
        return;
    bell->m_servedByPipeWire = info && info->server_name && std::strstr(info->server_name, "PipeWire");
    bell->openStream();
}

void PulseStreamBell::onStreamState(pa_stream *stream, void *self)
{
    auto *bell = static_cast<PulseStreamBell *>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        if (bell->m_connection.opened())
            bell->ringNow();
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        bell->failed();
        break;
    default:
        break;
    }
}

void PulseStreamBell::onDrained(pa_stream *, int, void *self)
{
    auto *bell = static_cast<PulseStreamBell *>(self);
    std::lock_guard lock(bell->m_drainMutex);
    bell->m_drained = true;
    bell->m_drainDone.notify_all();
}

std::unique_ptr<PulseBell> makePulseBell(PulseBell::Identity identity, std::function<LoadedBell()> load,
                                         std::function<void()> platformBell,
                                         std::function<PulseBell::Clock::time_point()> now)
{
    if (!now)
        now = [] { return PulseBell::Clock::now(); };
    return std::make_unique<PulseStreamBell>(std::move(identity), std::move(load), std::move(platformBell),
                                             std::move(now));
}

} // namespace form::sound
