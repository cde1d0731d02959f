#pragma once

#include "alertsound.h"
#include "alertvoice.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace form::sound {

// The sound on one shared-mode stream of the default output device (WASAPI),
// kept running while the voice is open and fed from a thread of the voice's
// own. The voice reads the sound's samples: the sound must outlive it. None
// where there is no device, or it takes neither the sound's format nor a
// conversion from it.
std::unique_ptr<AlertVoice> openWasapiVoice(const AlertSound &sound,
                                            std::function<void(std::uint64_t ring)> ended);

} // namespace form::sound
