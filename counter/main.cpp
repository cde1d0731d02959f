#include "application.h"
#include "counterwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    form::setUpApplication(app, "Tallyo");
    counter::CounterWindow window;
    form::endApplicationOnRequest(app, window.form());
    window.show();
    return app.exec();
}
