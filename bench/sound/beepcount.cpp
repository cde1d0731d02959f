// Counts the beeps in a recording of the sound server's monitor.
//
//   bench_beepcount BELL RECORDING INTERVAL_MS [--times]
//       RECORDING: raw s16le, stereo, at BELL's rate (parec's --format=s16le
//       --channels=2 --rate=RATE).
//       prints: BEEPS <count> <per second> <share within ±10 ms of INTERVAL_MS>
//               <longest gap in ms> <seconds from the first beep to the last>
//       --times adds a line with each beep's time in seconds.
//   bench_beepcount BELL RECORDING --ending
//       prints: ENDING <match of the recording's last sounding 20 ms with the bell's>

#include "beepcounter.h"
#include "sound/freedesktop/decodedsound.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

[[noreturn]] void fail(const char *message)
{
    std::fprintf(stderr, "bench_beepcount: %s\n", message);
    std::exit(1);
}

std::vector<float> mono(const std::int16_t *samples, std::size_t frames, int channels)
{
    std::vector<float> out(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += samples[f * channels + c];
        out[f] = sum / (channels * 32768.0f);
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        fail("usage: bench_beepcount BELL RECORDING INTERVAL_MS [--times] | --ending");
    const auto bell = form::sound::decodeSoundFile(argv[1]);
    if (!bell)
        fail("cannot decode the bell");
    std::ifstream file(argv[2], std::ios::binary);
    if (!file)
        fail("cannot read the recording");
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(raw.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(std::int16_t));

    const auto bellSound = mono(bell->samples.data(), bell->frames(), bell->channels);
    const auto recording = mono(samples.data(), samples.size() / 2, 2);
    if (std::strcmp(argv[3], "--ending") == 0) {
        std::printf("ENDING %.3f\n", bench::endingMatch(bellSound, recording, bell->rate));
        return 0;
    }
    const bench::BeepCounter counter(bellSound, bell->rate);
    const auto beeps = counter.find(recording);
    const bench::Rhythm rhythm = bench::rhythmOf(beeps, bell->rate, std::atof(argv[3]), 10);
    const double span = beeps.size() > 1 ? double(beeps.back() - beeps.front()) / bell->rate : 0;
    std::printf("BEEPS %zu %.2f %.3f %.1f %.3f\n", rhythm.beeps, rhythm.perSecond, rhythm.withinTolerance,
                rhythm.longestGapMs, span);
    if (argc > 4 && std::strcmp(argv[4], "--times") == 0) {
        for (std::size_t at : beeps)
            std::printf("%.4f ", double(at) / bell->rate);
        std::printf("\n");
    }
    return 0;
}
