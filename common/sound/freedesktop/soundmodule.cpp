#include "soundmodule.h"

#include <dlfcn.h>

#include <system_error>

namespace form::sound {

MakeBell openSoundModule(const std::filesystem::path &file)
{
    if (!file.is_absolute())
        return nullptr;
    // Kept open for the program's life: the bell it makes runs a thread of
    // the module's until the program ends. Every symbol is bound now, so a
    // module that lacks a library fails here, not at a later beep.
    void *module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    return reinterpret_cast<MakeBell>(dlsym(module, "form_sound_make_bell"));
}

std::filesystem::path soundModuleBesideProgram()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (program.parent_path() / SOUND_MODULE_FROM_PROGRAM).lexically_normal();
}

} // namespace form::sound
