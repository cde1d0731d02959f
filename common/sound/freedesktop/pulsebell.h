#pragma once

#include "bellconnection.h"
#include "decodedsound.h"

#include <functional>
#include <memory>
#include <string>

namespace form::sound {

// What the bell is to sound like, found and decoded on the sound thread.
struct LoadedBell {
    enum class Kind {
        Sound,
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
//
// Made in the sound module, which the programs open at their first beep
// (soundmodule.h): they call it through this interface only.
class PulseBell
{
public:
    using State = BellConnection::State;
    using Clock = BellConnection::Clock;

    struct Identity {
        std::string applicationName;
        std::string applicationId;
    };

    // Lets a bell still sounding play out, for no longer than the rest of
    // the sound: Tallyo ends right after its last beep.
    virtual ~PulseBell() = default;

    // Returns at once, never waiting for the server: Ready when the bell
    // rang, Connecting when it rings as soon as a connection opens (or the
    // sound thread gives it to the platform's bell), Unavailable and NoSound
    // when this ring is the platform's bell.
    virtual State ring() = 0;
    virtual State state() const = 0;
};

// load runs once, on the sound thread, at the first connection. platformBell
// runs there too, for a ring that waited for a connection that failed. now
// is the clock the retries keep to, the steady clock where none is given.
std::unique_ptr<PulseBell> makePulseBell(PulseBell::Identity identity, std::function<LoadedBell()> load,
                                         std::function<void()> platformBell,
                                         std::function<PulseBell::Clock::time_point()> now = {});

} // namespace form::sound
