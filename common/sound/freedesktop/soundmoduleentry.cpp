#include "soundmodule.h"
#include "soundtheme.h"
#include "soundthemename.h"

namespace form::sound {

namespace {

LoadedBell loadAlertSound()
{
    const ThemedSound found =
        findThemedSound("bell-window-system", userSoundThemeName(), soundBaseDirectories());
    switch (found.kind) {
    case ThemedSound::Kind::Disabled:
        return {LoadedBell::Kind::Silenced, {}};
    case ThemedSound::Kind::Missing:
        return {};
    case ThemedSound::Kind::Found:
        break;
    }
    if (auto decoded = decodeSoundFile(found.file))
        return {LoadedBell::Kind::Sound, std::move(*decoded)};
    return {};
}

} // namespace

} // namespace form::sound

form::sound::PulseBell *form_sound_make_bell(const char *applicationName, const char *applicationId,
                                             void (*platformBell)())
{
    return form::sound::makePulseBell({applicationName, applicationId}, &form::sound::loadAlertSound,
                                      platformBell)
        .release();
}
