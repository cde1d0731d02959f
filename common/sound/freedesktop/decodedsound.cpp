#include "decodedsound.h"

#include <sndfile.h>

namespace form::sound {

namespace {
// An event sound lasts a second or two; a theme's file longer than this is
// not one, and would sit in memory for the program's life.
constexpr sf_count_t kLongestFrames = 10 * 48000;
} // namespace

std::optional<DecodedSound> decodeSoundFile(const std::filesystem::path &file)
{
    SF_INFO info{};
    SNDFILE *in = sf_open(file.c_str(), SFM_READ, &info);
    if (!in)
        return std::nullopt;
    std::optional<DecodedSound> sound;
    if (info.frames > 0 && info.frames <= kLongestFrames && info.channels >= 1 && info.channels <= 8
        && info.samplerate > 0) {
        DecodedSound decoded{info.samplerate, info.channels,
                             std::vector<std::int16_t>(std::size_t(info.frames) * info.channels)};
        const sf_count_t read = sf_readf_short(in, decoded.samples.data(), info.frames);
        decoded.samples.resize(std::size_t(read > 0 ? read : 0) * info.channels);
        if (!decoded.samples.empty())
            sound = std::move(decoded);
    }
    sf_close(in);
    return sound;
}

} // namespace form::sound
