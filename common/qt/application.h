#pragma once

#include "fonts.h"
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

// Whether a window's controls lay out text as they are made, before the
// window maps, as a text box does. That needs the font configuration, which
// a plain Qt window reads only for its first paint, after it maps; such a
// program has it read on a second thread while the window system opens. The
// others go without: a second thread that early slows their start.
enum class TextBeforeMapping { None, LaidOut };

// A program's whole life: its window, shown, until it closes or ends itself.
// Window has a default constructor and form() giving its QtForm.
template <typename Window>
int runProgram(int argc, char *argv[], const char *name, TextBeforeMapping text = TextBeforeMapping::None)
{
    prepareWindowSystem();
    if (text == TextBeforeMapping::LaidOut)
        beginReadingFontConfiguration();
    beginOpeningWindowSystem(name);
    QApplication app(argc, argv);
    endOpeningWindowSystem();
    endWhenAWindowIsDestroyedElsewhere();
    endReadingFontConfiguration();
    setUpApplication(app, QString::fromUtf8(name));
    Window window;
    endApplicationOnRequest(app, window.form());
    showWindow(window);
    return app.exec();
}

} // namespace form
