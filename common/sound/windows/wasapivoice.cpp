#include "wasapivoice.h"

#include "alerttimeline.h"
#include "playclock.h"

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace form::sound {

namespace {

// The device's buffer, as asked for: the stream is fed a period (10 ms on
// Windows' shared engine) at a time.
constexpr REFERENCE_TIME kBufferLength = 30 * 10'000; // 100-ns units
// A beep sounds this long after its ring, beyond the buffer the device
// takes: time for the sound thread and the feeder to take their turns on a
// busy machine before the frame where the beep begins is written. Under Wine
// with every core busy, 84 to 89 % of Reelora's intervals kept 49 +- 10 ms
// when each beep began with the next frame written, 93 to 98 % placed so.
constexpr double kDelaySeconds = 0.050;

template <typename Interface> void release(Interface *&pointer)
{
    if (pointer)
        pointer->Release();
    pointer = nullptr;
}

// A beep is the sound written again from its first sample into a stream that
// keeps running, never a stream stopped and started again, whose restart some
// audio stacks take tens of milliseconds over (Wine's PulseAudio driver loses
// the beginning of the sound or stalls). The stream plays silence between.
class WasapiVoice final : public AlertVoice
{
public:
    WasapiVoice(const AlertSound &sound, std::function<void(std::uint64_t)> ended) : m_ended(std::move(ended))
    {
        m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        IMMDeviceEnumerator *devices = nullptr;
        if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                    __uuidof(IMMDeviceEnumerator), reinterpret_cast<void **>(&devices))))
            return;
        IMMDevice *device = nullptr;
        const HRESULT found = devices->GetDefaultAudioEndpoint(eRender, eConsole, &device);
        devices->Release();
        if (FAILED(found))
            return;
        const HRESULT activated = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                                   reinterpret_cast<void **>(&m_client));
        device->Release();
        if (FAILED(activated))
            return;
        auto *format = reinterpret_cast<WAVEFORMATEX *>(const_cast<char *>(sound.format.data()));
        m_rate = format->nSamplesPerSec;
        m_timeline.emplace(sound.samples, format->nBlockAlign);
        m_clock.emplace(m_rate);
        // The shared engine mixes in its own format: Windows 10 and later
        // convert the sound's to it, as asked; else the sound must be in it.
        const DWORD events = AUDCLNT_STREAMFLAGS_EVENTCALLBACK;
        if (FAILED(m_client->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                        events | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM
                                            | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
                                        kBufferLength, 0, format, nullptr))
            && FAILED(
                m_client->Initialize(AUDCLNT_SHAREMODE_SHARED, events, kBufferLength, 0, format, nullptr)))
            return;
        m_period = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!m_period || FAILED(m_client->SetEventHandle(m_period))
            || FAILED(m_client->GetBufferSize(&m_bufferFrames))
            || FAILED(
                m_client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void **>(&m_render))))
            return;
        m_delayFrames = std::int64_t(m_bufferFrames) + std::int64_t(kDelaySeconds * m_rate);
        m_feeder = std::thread([this] { feed(); });
    }

    ~WasapiVoice() override
    {
        m_closing = true;
        if (m_feeder.joinable()) {
            SetEvent(m_period);
            m_feeder.join();
        }
        if (m_client && m_running)
            m_client->Stop();
        release(m_render);
        release(m_client);
        if (m_period)
            CloseHandle(m_period);
        if (m_comInitialized)
            CoUninitialize();
    }

    bool opened() const { return m_feeder.joinable(); }

    bool restart(std::uint64_t ring, std::chrono::steady_clock::time_point rungAt) override
    {
        const std::lock_guard lock(m_mutex);
        if (m_failed)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (!m_running)
            m_clock->observe(now, 0);
        // The frame that played when it rang, by the clock: the sound thread
        // may take its turn late.
        m_timeline->ring(ring, m_clock->playingAt(rungAt), m_delayFrames);
        m_lastRing = ring;
        m_reported = false;
        if (!m_running) {
            fill();
            m_running = SUCCEEDED(m_client->Start());
            if (!m_running)
                return false;
        }
        return true;
    }

private:
    // Each period, what the device has played is written again.
    void feed()
    {
        const bool comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        // As audio threads are: a feeder that waits for a turn on a busy
        // machine lets the device run dry, and a dry device is a gap. Under
        // Wine with every core busy, the longest gap between Reelora's beeps
        // in four spins was 244 ms at the normal priority, 145 ms at this.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        while (!m_closing) {
            // The device signals each period; a stream it stopped signals nothing.
            WaitForSingleObject(m_period, 200);
            std::uint64_t playedOut = 0;
            {
                const std::lock_guard lock(m_mutex);
                if (m_closing)
                    break;
                if (m_running)
                    fill();
                // A device gone plays nothing more: the sound has ended, too.
                const std::uint64_t written = m_failed ? m_lastRing : m_timeline->playedOut();
                if (written && !m_reported) {
                    m_reported = true;
                    playedOut = written;
                }
            }
            if (playedOut)
                m_ended(playedOut);
        }
        if (comInitialized)
            CoUninitialize();
    }

    void fill()
    {
        UINT32 queued = 0;
        if (FAILED(m_client->GetCurrentPadding(&queued))) {
            m_failed = true;
            return;
        }
        if (m_running)
            m_clock->observe(std::chrono::steady_clock::now(), m_timeline->written() - std::int64_t(queued));
        const UINT32 frames = m_bufferFrames - queued;
        if (frames == 0)
            return;
        BYTE *buffer = nullptr;
        if (FAILED(m_render->GetBuffer(frames, &buffer))) {
            m_failed = true;
            return;
        }
        m_timeline->write(reinterpret_cast<char *>(buffer), frames);
        m_render->ReleaseBuffer(frames, 0);
    }

    const std::function<void(std::uint64_t)> m_ended;
    bool m_comInitialized = false;
    IAudioClient *m_client = nullptr;
    IAudioRenderClient *m_render = nullptr;
    HANDLE m_period = nullptr;
    UINT32 m_bufferFrames = 0;
    double m_rate = 1;
    std::int64_t m_delayFrames = 0;
    std::atomic<bool> m_closing = false;
    std::thread m_feeder;

    std::mutex m_mutex;
    std::optional<AlertTimeline> m_timeline;
    std::optional<PlayClock> m_clock;
    bool m_running = false;
    bool m_failed = false;
    std::uint64_t m_lastRing = 0;
    // Whether the last ring's end has been reported.
    bool m_reported = true;
};

} // namespace

std::unique_ptr<AlertVoice> openWasapiVoice(const AlertSound &sound, std::function<void(std::uint64_t)> ended)
{
    auto voice = std::make_unique<WasapiVoice>(sound, std::move(ended));
    if (!voice->opened())
        return nullptr;
    return voice;
}

} // namespace form::sound
