// A sound module in all but one thing: a library it needs cannot be found.
#include "sound/freedesktop/soundmodule.h"

extern "C" int library_gone();

form::sound::PulseBell *form_sound_make_bell(const char *, const char *, const char *, void (*)())
{
    library_gone();
    return nullptr;
}
