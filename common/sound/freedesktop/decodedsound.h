#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace form::sound {

// A sound file decoded once into interleaved 16-bit samples, ready to be
// written to an output stream again and again.
struct DecodedSound {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
    std::size_t bytes() const { return samples.size() * sizeof(std::int16_t); }
    std::chrono::microseconds length() const
    {
        return std::chrono::microseconds(rate ? std::int64_t(frames()) * 1'000'000 / rate : 0);
    }
};

// Ogg Vorbis and WAV, as the sound themes hold them. Nothing for a file that
// cannot be read, holds no sound, or is too long to be an alert.
std::optional<DecodedSound> decodeSoundFile(const std::filesystem::path &file);

} // namespace form::sound
