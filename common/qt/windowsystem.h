#pragma once

#include <QString>

class QWidget;

// What belongs to the platform's window system in starting a program; each
// platform has its own implementation, chosen by CMake.
namespace form {

// Called once, before the QApplication is made: what a program settles with
// the window system before it opens it.
void prepareWindowSystem();

// Around the making of the QApplication: a program that cannot open a window
// system says so in one line and ends with a failure status.
void beginOpeningWindowSystem(const char *programName);
void endOpeningWindowSystem();

// Tells the desktop which menu entry and icon the program's windows belong to.
void identifyToDesktop(const QString &name);

// Once the QApplication is made: a program one of whose windows another
// client destroys ends, as it does when its connection to the window system
// breaks, rather than running on with nothing on screen.
void endWhenAWindowIsDestroyedElsewhere();

// Shows the program's window as the platform shows a new one.
void showWindow(QWidget &window);

} // namespace form
