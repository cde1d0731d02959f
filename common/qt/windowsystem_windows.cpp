#include "windowsystem.h"

// Windows always has its desktop, and Qt's windows platform reports for
// itself what little can go wrong in opening it; the taskbar and the Start
// menu match a window to its shortcut by the program's path.
namespace form {

void prepareWindowSystem() {}

void beginOpeningWindowSystem(const char *) {}

void endOpeningWindowSystem() {}

void identifyToDesktop(const QString &) {}

// No other process may destroy a window of this one.
void endWhenAWindowIsDestroyedElsewhere() {}

} // namespace form
