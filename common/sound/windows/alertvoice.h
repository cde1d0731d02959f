#pragma once

#include <chrono>
#include <cstdint>

namespace form::sound {

// One open output stream on the sound device, holding the alert sound it
// was opened for. Closing it (destroying it) lets go of the device.
class AlertVoice
{
public:
    virtual ~AlertVoice() = default;

    // Plays the sound from its first sample, cutting off the one still
    // sounding, a fixed time after rungAt: the beeps keep the rings' rhythm
    // whenever the call comes. ring names this start in the end report the
    // voice gives (see AlertOutput::open). False when the device is gone.
    virtual bool restart(std::uint64_t ring, std::chrono::steady_clock::time_point rungAt) = 0;
};

} // namespace form::sound
