#include "alertplayer.h"

#include <algorithm>

namespace form::sound {

AlertPlayer::AlertPlayer(AlertOutput output, Clock::duration drainTime)
    : m_output(std::move(output)),
      m_drainTime(drainTime),
      m_thread([this] { run(); })
{}

AlertPlayer::~AlertPlayer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void AlertPlayer::ring()
{
    const Clock::time_point now = Clock::now();
    {
        const std::lock_guard lock(m_mutex);
        m_rung = true;
        m_rungAt = now;
    }
    m_wake.notify_one();
}

void AlertPlayer::ended(std::uint64_t ring)
{
    {
        const std::lock_guard lock(m_mutex);
        m_ended = std::max(m_ended, ring);
    }
    m_wake.notify_one();
}

void AlertPlayer::run()
{
    std::unique_lock lock(m_mutex);
    // Once the voice's last sound has played out, it closes at closeAt.
    bool closing = false;
    Clock::time_point closeAt;
    // The end of a sound that a later ring cut off reports an earlier ring,
    // and closes nothing.
    const auto due = [&] { return m_rung || m_ending || (m_voice && !closing && m_ended == m_started); };
    for (;;) {
        if (!closing) {
            if (m_output.settled && !due())
                m_output.settled();
            m_wake.wait(lock, due);
        } else if (!m_wake.wait_until(lock, closeAt, due)) {
            closing = false;
            close(lock);
            continue;
        }
        if (m_ending)
            break;
        if (m_rung) {
            m_rung = false;
            closing = false;
            const std::uint64_t ring = ++m_started;
            const Clock::time_point rungAt = m_rungAt;
            lock.unlock();
            start(ring, rungAt);
            lock.lock();
            continue;
        }
        closing = true;
        closeAt = Clock::now() + m_drainTime;
    }
    if (m_voice) {
        // The end the voice reports, then the drain time for the device to
        // sound it; an end that never comes is waited for as long as the
        // sound lasts.
        if (m_ended != m_started)
            m_wake.wait_until(lock, m_startedAt + m_length + m_drainTime,
                              [&] { return m_ended == m_started; });
        if (m_ended == m_started)
            m_wake.wait_until(lock, closing ? closeAt : Clock::now() + m_drainTime, [] { return false; });
    }
    close(lock);
}

void AlertPlayer::start(std::uint64_t ring, Clock::time_point rungAt)
{
    if (!m_sound) {
        m_sound = m_output.load();
        m_length = soundLength(*m_sound);
    }
    if (m_sound->kind == AlertSound::Kind::Silenced)
        return;
    if (m_sound->kind == AlertSound::Kind::Missing) {
        m_output.fallback();
        return;
    }
    const auto now = Clock::now();
    if (!m_voice) {
        if (m_failedAt && now - *m_failedAt < kRetryAfter) {
            m_output.fallback();
            return;
        }
        m_voice = m_output.open(*m_sound, [this](std::uint64_t endedRing) { ended(endedRing); });
    }
    if (!m_voice || !m_voice->restart(ring, rungAt)) {
        m_voice.reset();
        m_failedAt = now;
        m_output.fallback();
        return;
    }
    m_failedAt.reset();
    m_startedAt = now;
}

void AlertPlayer::close(std::unique_lock<std::mutex> &lock)
{
    // A voice going away waits for its own thread, which may be waiting for
    // this lock to report an end.
    std::unique_ptr<AlertVoice> voice = std::move(m_voice);
    lock.unlock();
    voice.reset();
    lock.lock();
}

} // namespace form::sound
