#pragma once

#include <cstddef>

namespace form::sound {

// An output stream as the bell drives it: a queue of audio that the sound
// server reads at its own pace, from its read position on.
class PcmStream
{
public:
    enum class Seek {
        // After everything still queued.
        AfterQueued,
        // At the position the server reads next: what is queued from there is
        // overwritten.
        AtReadPosition,
    };

    virtual ~PcmStream() = default;
    virtual void write(const void *data, std::size_t bytes, Seek seek) = 0;
};

} // namespace form::sound
