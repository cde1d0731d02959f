#pragma once

#include <QString>

class QApplication;

namespace form {

class QtForm;

// What every program does before building its window: its name for the
// desktop, and the layout fonts mapped to installed faces.
void setUpApplication(QApplication &app, const QString &name);

// Ends the event loop when the rules end the program.
void endApplicationOnRequest(QApplication &app, QtForm &form);

} // namespace form
