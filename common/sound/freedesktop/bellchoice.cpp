/*
 * Turns the desktop's sound settings into a choice of bell, and keeps that choice for a while so
 * that frequent rings skip the lookup.
 */
#include "bellchoice.h"

#include "soundtheme.h"

#include <system_error>

namespace form::sound {

BellChoice bellChoice(const SoundSettings &settings,
                      const std::vector<std::filesystem::path> &baseDirectories)
{
    if (!settings.eventSounds)
        return {false, {}};
    const ThemedSound found = findThemedSound("bell-window-system", settings.themeName, baseDirectories);
    switch (found.kind) {
    case ThemedSound::Kind::Disabled:
        return {false, {}};
    case ThemedSound::Kind::Missing:
        return {true, {}};
    case ThemedSound::Kind::Found:
        break;
    }
    std::error_code error;
    // The error code keeps a broken path from throwing; the theme's own path then stands, links
    // unresolved.
    const std::filesystem::path file = std::filesystem::canonical(found.file, error);
    return {true, error ? found.file : file};
}

BellChoiceWatch::BellChoiceWatch(std::function<BellChoice()> read, std::function<Clock::time_point()> now)
    : m_read(std::move(read)),
      m_now(now ? std::move(now) : [] { return Clock::now(); })
{}

const BellChoice &BellChoiceWatch::current()
{
    const Clock::time_point now = m_now();
    // With a read at 0 ms and a ring every 49 ms, rings up to 490 ms reuse the choice and the one
    // at 539 ms reads again.
    if (!m_readOnce || now - m_readAt >= kRereadInterval) {
        m_choice = m_read();
        m_readOnce = true;
        m_readAt = now;
    }
    return m_choice;
}

} // namespace form::sound
