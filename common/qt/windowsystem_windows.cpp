#include "windowsystem.h"

#include <QWidget>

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

void showWindow(QWidget &window) { window.show(); }

} // namespace form
