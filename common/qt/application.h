#pragma once

#include "windowsystem.h"

#include <QApplication>
#include <QString>

namespace form {

class QtForm;

// What every program does before building its window: its name for the
// desktop, the layout fonts mapped to installed faces, and what a screen
// reader is offered.
void setUpApplication(QApplication &app, const QString &name);

// Ends the event loop when the rules end the program.
void endApplicationOnRequest(QApplication &app, QtForm &form);

// A program's whole life: its window, shown, until it closes or ends itself.
// Window has a default constructor and form() giving its QtForm.
template <typename Window>
int runProgram(int argc, char *argv[], const char *name)
{
    prepareWindowSystem();
    beginOpeningWindowSystem(name);
    QApplication app(argc, argv);
    endOpeningWindowSystem();
    setUpApplication(app, QString::fromUtf8(name));
    Window window;
    endApplicationOnRequest(app, window.form());
    window.show();
    return app.exec();
}

} // namespace form
