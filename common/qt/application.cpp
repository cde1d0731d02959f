/*
 * Gives the application its name, font substitutes and accessible controls before a window is
 * built, and turns a form's request to end into exit code 0.
 */
#include "application.h"

#include "accessibility.h"
#include "fonts.h"
#include "qtform.h"
#include "windowsystem.h"

#include <QApplication>

namespace form {

void setUpApplication(QApplication &app, const QString &name)
{
    app.setApplicationName(name);
    app.setApplicationDisplayName(name);
    identifyToDesktop(name);
    installFontSubstitutes();
    installAccessibility();
}

void endApplicationOnRequest(QApplication &app, QtForm &form)
{
    QObject::connect(&form, &QtForm::endRequested, &app, [] { QCoreApplication::exit(0); });
}

} // namespace form
