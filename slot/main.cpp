#include "application.h"
#include "slotwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    form::setUpApplication(app, "Reelora");
    slot::SlotWindow window;
    form::endApplicationOnRequest(app, window.form());
    window.show();
    return app.exec();
}
