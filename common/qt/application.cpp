#include "application.h"

#include "fonts.h"
#include "qtform.h"

#include <QApplication>

namespace form {

void setUpApplication(QApplication &app, const QString &name)
{
    app.setApplicationName(name);
    app.setApplicationDisplayName(name);
    // The id of the desktop entry: Wayland shells match the window to its menu
    // entry and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.smallgames.") + name);
    installFontSubstitutes();
}

void endApplicationOnRequest(QApplication &app, QtForm &form)
{
    QObject::connect(&form, &QtForm::endRequested, &app, [] { QCoreApplication::exit(0); });
}

} // namespace form
