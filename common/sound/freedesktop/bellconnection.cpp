#include "bellconnection.h"

namespace form::sound {

BellConnection::Ring BellConnection::ring(Clock::time_point now)
{
    // Only this thread leaves Idle and Unavailable, and only the sound thread
    // leaves Connecting and Ready: what is read here for the first two holds.
    switch (m_state) {
    case State::Ready:
        return Ring::Play;
    case State::Connecting:
        m_ringWaits = true;
        // The connection may have settled since the state was read, before the
        // waiting ring was seen; whoever takes the ring back answers it.
        if (m_state != State::Connecting && m_ringWaits.exchange(false))
            return ring(now);
        return Ring::Wait;
    case State::NoSound:
        return Ring::PlatformBell;
    case State::Unavailable:
        if (now - m_lastTry < kRetryInterval)
            return Ring::PlatformBell;
        break;
    case State::Idle:
        break;
    }
    m_lastTry = now;
    m_ringWaits = true;
    m_state = State::Connecting;
    return Ring::Connect;
}

bool BellConnection::opened() { return settle(State::Ready); }

bool BellConnection::failed() { return settle(State::Unavailable); }

bool BellConnection::lackSound() { return settle(State::NoSound); }

bool BellConnection::settle(State state)
{
    m_state = state;
    return m_ringWaits.exchange(false);
}

} // namespace form::sound
