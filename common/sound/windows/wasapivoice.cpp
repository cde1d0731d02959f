#include "wasapivoice.h"

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace form::sound {

namespace {

// The device's buffer, as asked for: the stream is fed a period (10 ms on
// Windows' shared engine) at a time, and a new beep starts behind at most
// this much of the one before.
constexpr REFERENCE_TIME kBufferLength = 30 * 10'000; // 100-ns units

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
    WasapiVoice(const AlertSound &sound, std::function<void(std::uint64_t)> ended)
        : m_samples(sound.samples),
          m_ended(std::move(ended))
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
        m_frameBytes = std::max<std::size_t>(format->nBlockAlign, 1);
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
        m_written = m_samples.size();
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

    bool restart(std::uint64_t ring) override
    {
        const std::lock_guard lock(m_mutex);
        if (m_failed)
            return false;
        m_written = 0;
        m_ring = ring;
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
    // Each period, what the device has played is written again: the sound
    // from where it stands, then silence.
    void feed()
    {
        const bool comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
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
                if ((m_written >= m_samples.size() || m_failed) && !m_reported) {
                    m_reported = true;
                    playedOut = m_ring;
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
        const UINT32 frames = m_bufferFrames - queued;
        BYTE *buffer = nullptr;
        if (frames == 0 || FAILED(m_render->GetBuffer(frames, &buffer))) {
            m_failed = m_failed || frames != 0;
            return;
        }
        const std::size_t bytes = std::size_t(frames) * m_frameBytes;
        const std::size_t sound = std::min(bytes, m_samples.size() - std::min(m_written, m_samples.size()));
        std::memcpy(buffer, m_samples.data() + m_written, sound);
        std::memset(buffer + sound, 0, bytes - sound);
        m_written += sound;
        m_render->ReleaseBuffer(frames, 0);
    }

    const std::vector<char> &m_samples;
    const std::function<void(std::uint64_t)> m_ended;
    bool m_comInitialized = false;
    IAudioClient *m_client = nullptr;
    IAudioRenderClient *m_render = nullptr;
    HANDLE m_period = nullptr;
    UINT32 m_bufferFrames = 0;
    std::size_t m_frameBytes = 1;
    std::atomic<bool> m_closing = false;
    std::thread m_feeder;

    std::mutex m_mutex;
    bool m_running = false;
    bool m_failed = false;
    // How much of the sound is written since the last ring, and whether its
    // end has been reported.
    std::size_t m_written = 0;
    std::uint64_t m_ring = 0;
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
