/*
 * Builds the bell behind a C-linkage entry point, giving it a callable that decodes the sound file
 * and passing ownership to the caller as a raw pointer.
 */
#include "soundmodule.h"

#include <filesystem>

form::sound::PulseBell *form_sound_make_bell(const char *applicationName, const char *applicationId,
                                             const char *soundFile, void (*platformBell)())
{
    const std::filesystem::path file = soundFile ? soundFile : "";
    // Captures the path by value, so the callable can outlive this call.
    auto load = [file]() -> form::sound::LoadedBell {
        if (file.empty())
            return {};
        if (auto decoded = form::sound::decodeSoundFile(file))
            return {form::sound::LoadedBell::Kind::Sound, std::move(*decoded)};
        return {};
    };
    return form::sound::makePulseBell({applicationName, applicationId}, load, platformBell).release();
}
