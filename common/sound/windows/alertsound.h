#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace form::sound {

// The sound the user chose for Windows' Default Beep, read once.
struct AlertSound {
    enum class Kind {
        Sound,
        // The user's sound scheme gives Default Beep no sound.
        Silenced,
        // No scheme entry, or a file that is gone or not a wave file.
        Missing,
    };
    Kind kind = Kind::Missing;
    std::vector<char> format; // WAVEFORMATEX and its extra bytes
    std::vector<char> samples;
};

// How long the sound plays; zero for no sound.
std::chrono::microseconds soundLength(const AlertSound &sound);

// From the current sound scheme (HKCU\AppEvents\Schemes\Apps\.Default\.Default\.Current).
AlertSound loadDefaultBeep();

// A wave file's format and samples; Missing where it is no wave file.
AlertSound loadWaveFile(const std::wstring &path);

} // namespace form::sound
