#pragma once

#include <QApplication>
#include <QString>

namespace form {

class QtForm;

// What every program does before building its window: its name for the
// desktop, and the layout fonts mapped to installed faces.
void setUpApplication(QApplication &app, const QString &name);

// Ends the event loop when the rules end the program.
void endApplicationOnRequest(QApplication &app, QtForm &form);

// A program's whole life: its window, shown, until it closes or ends itself.
// Window has a default constructor and form() giving its QtForm.
template <typename Window>
int runProgram(int argc, char *argv[], const QString &name)
{
    QApplication app(argc, argv);
    setUpApplication(app, name);
    Window window;
    endApplicationOnRequest(app, window.form());
    window.show();
    return app.exec();
}

} // namespace form
