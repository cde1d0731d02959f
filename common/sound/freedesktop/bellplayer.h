#pragma once

#include "decodedsound.h"
#include "pcmstream.h"

namespace form::sound {

// Plays the bell on a stream that stays open: each ring starts the sound
// again from its first sample and cuts off the one still sounding, so a beep
// every 49 ms is a beep every 49 ms, never a queue of them falling behind.
class BellPlayer
{
public:
    enum class Restart {
        // One write over the read position: no moment of an empty queue, in
        // which a server could stop the stream and wait to fill it again.
        Overwrite,
        // A flush and a write after it.
        FlushAndWrite,
    };

    BellPlayer(const DecodedSound &sound, PcmStream &stream, Restart restart = Restart::Overwrite)
        : m_sound(sound), m_stream(stream), m_restart(restart)
    {
    }

    void ring()
    {
        if (m_restart == Restart::FlushAndWrite) {
            m_stream.flush();
            m_stream.write(m_sound.samples.data(), m_sound.bytes(), PcmStream::Seek::AfterQueued);
        } else {
            m_stream.write(m_sound.samples.data(), m_sound.bytes(), PcmStream::Seek::AtReadPosition);
        }
    }

private:
    const DecodedSound &m_sound;
    PcmStream &m_stream;
    Restart m_restart;
};

} // namespace form::sound
