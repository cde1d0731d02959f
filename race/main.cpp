#include "application.h"
#include "racewindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    form::setUpApplication(app, "Scurrix");
    race::RaceWindow window;
    form::endApplicationOnRequest(app, window.form());
    window.show();
    return app.exec();
}
