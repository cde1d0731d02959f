#include "sound/desktopbeep.h"

#include "alertsound.h"

#include <windows.h>

#include <mmsystem.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace form {

// The Default Beep on one wave-out device, opened at the first beep and kept
// for the program's life, from a thread of its own, so that the window never
// waits for the device: PlaySound opens the device afresh for every sound,
// which can take longer than a reel's 49 ms (Wine takes over a second). A
// ring stops the sound still playing and starts it again from its beginning;
// rings that come while one is being started are one ring.
class DesktopBeep::Bell
{
public:
    Bell() : m_player([this] { play(); }) {}

    ~Bell()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_one();
        m_player.join();
    }

    void ring()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_rung = true;
        }
        m_wake.notify_one();
    }

private:
    void play()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_rung || m_ending; });
            if (m_ending)
                break;
            m_rung = false;
            lock.unlock();
            restart();
            lock.lock();
        }
        lock.unlock();
        close();
    }

    void restart()
    {
        if (!m_opened)
            open();
        if (m_sound.kind == sound::AlertSound::Kind::Silenced)
            return;
        if (!m_device) {
            // No such sound, or no device to play it: the message beep,
            // which falls back to the speaker.
            MessageBeep(MB_OK);
            return;
        }
        waveOutReset(m_device);
        waveOutWrite(m_device, &m_header, sizeof(m_header));
    }

    void open()
    {
        m_opened = true;
        m_sound = sound::loadDefaultBeep();
        if (m_sound.kind != sound::AlertSound::Kind::Sound)
            return;
        const auto *format = reinterpret_cast<const WAVEFORMATEX *>(m_sound.format.data());
        if (waveOutOpen(&m_device, WAVE_MAPPER, format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            m_device = nullptr;
            return;
        }
        m_header.lpData = m_sound.samples.data();
        m_header.dwBufferLength = DWORD(m_sound.samples.size());
        if (waveOutPrepareHeader(m_device, &m_header, sizeof(m_header)) != MMSYSERR_NOERROR) {
            waveOutClose(m_device);
            m_device = nullptr;
        }
    }

    void close()
    {
        if (!m_device)
            return;
        waveOutReset(m_device);
        waveOutUnprepareHeader(m_device, &m_header, sizeof(m_header));
        waveOutClose(m_device);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_rung = false;
    bool m_ending = false;
    // The player thread's alone.
    bool m_opened = false;
    sound::AlertSound m_sound;
    HWAVEOUT m_device = nullptr;
    WAVEHDR m_header{};
    std::thread m_player;
};

DesktopBeep::DesktopBeep() = default;
DesktopBeep::~DesktopBeep() = default;

void DesktopBeep::play()
{
    if (!m_bell)
        m_bell = std::make_unique<Bell>();
    m_bell->ring();
}

} // namespace form
