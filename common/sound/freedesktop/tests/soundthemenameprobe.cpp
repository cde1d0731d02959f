// Prints the sound theme the user chose, as the bell would read it in this
// process's environment: the theme-name test runs it once per desktop, since
// GIO reads its schemas and settings once per process.
#include "sound/freedesktop/soundthemename.h"

#include <cstdio>

int main() { std::printf("%s\n", form::sound::userSoundThemeName().c_str()); }
