#include "sound/desktopbeep.h"

#include <windows.h>
#include <mmsystem.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace form {

// PlaySound returns once the sound is loaded and the device opened, which
// can take a good part of a reel's 49 ms, so it is called from a thread of
// its own; each asynchronous PlaySound stops the sound still playing and
// starts it again from its beginning. Rings that come while one is being
// started are one ring: the next restart serves them all.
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
        PlaySoundW(nullptr, nullptr, 0);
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
                return;
            m_rung = false;
            lock.unlock();
            // The sound the user chose for Default Beep; where none plays
            // (no sound device, no such sound), the message beep, which
            // falls back to the speaker.
            if (!PlaySoundW(reinterpret_cast<LPCWSTR>(SND_ALIAS_SYSTEMDEFAULT), nullptr,
                            SND_ALIAS_ID | SND_ASYNC | SND_NODEFAULT))
                MessageBeep(MB_OK);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_rung = false;
    bool m_ending = false;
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
