#pragma once

#include "pulsebell.h"

#include <filesystem>

// The sound module: the bell and what it needs of libpulse and libsndfile in
// a shared object of its own, which a program opens at its first beep, so
// that one that never beeps maps neither. Its one exported function makes
// the bell that plays soundFile (the platform's bell where that is empty or
// no sound); the program finds it by name.
extern "C" form::sound::PulseBell *form_sound_make_bell(const char *applicationName,
                                                        const char *applicationId, const char *soundFile,
                                                        void (*platformBell)());

namespace form::sound {

using MakeBell = decltype(&form_sound_make_bell);

// The module's function, or nothing where the file is missing, is no sound
// module, or needs a library that cannot be loaded; nothing is said either
// way. file is an absolute path: no library search path is asked.
MakeBell openSoundModule(const std::filesystem::path &file);

// Where the module is installed, from the program's own place: the programs
// sit one folder below the prefix (games/, bin/) once installed, and one
// below the build tree in it (race/, slot/, counter/), and the module is in
// the same place below each.
std::filesystem::path soundModuleBesideProgram();

} // namespace form::sound
