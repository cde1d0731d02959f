#pragma once

#include <cstdint>

namespace form::sound {

// One open output stream on the sound device, holding the alert sound it
// was opened for. Closing it (destroying it) lets go of the device.
class AlertVoice
{
public:
    virtual ~AlertVoice() = default;

    // Plays the sound from its first sample, cutting off the one still
    // sounding. ring names this start in the end report the voice gives
    // (see AlertOutput::open). False when the device is gone.
    virtual bool restart(std::uint64_t ring) = 0;
};

} // namespace form::sound
