#pragma once

#include "alertsound.h"
#include "alertvoice.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace form::sound {

// The sound on one XAudio2 source voice, on a mastering voice of the default
// device. The voice's samples are the sound's own: it must outlive the
// voice. None where XAudio2, a device or the sound's format is lacking.
std::unique_ptr<AlertVoice> openXAudio2Voice(const AlertSound &sound,
                                             std::function<void(std::uint64_t ring)> ended);

} // namespace form::sound
