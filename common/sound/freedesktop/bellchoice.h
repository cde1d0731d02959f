#pragma once

#include "soundsettings.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

namespace form::sound {

// What the desktop's settings make of the bell: whether it sounds at all,
// and the sound theme's file for it, its links followed (GNOME Settings
// changes the alert sound by pointing the same link elsewhere). An empty
// file where the themes hold none: then the platform's bell rings.
struct BellChoice {
    bool sounds = true;
    std::filesystem::path file;

    bool operator==(const BellChoice &) const = default;
};

BellChoice bellChoice(const SoundSettings &settings,
                      const std::vector<std::filesystem::path> &baseDirectories);

// The choice as of at most kRereadInterval ago, so that a setting changed
// while the program runs takes effect within that time, and a bell rung
// twenty times a second reads the desktop's settings only twice a second.
class BellChoiceWatch
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRereadInterval{500};

    explicit BellChoiceWatch(std::function<BellChoice()> read, std::function<Clock::time_point()> now = {});

    const BellChoice &current();

private:
    std::function<BellChoice()> m_read;
    std::function<Clock::time_point()> m_now;
    BellChoice m_choice;
    bool m_readOnce = false;
    Clock::time_point m_readAt;
};

} // namespace form::sound
