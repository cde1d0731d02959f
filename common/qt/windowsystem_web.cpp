#include "windowsystem.h"

#include <QCoreApplication>
#include <QWidget>

#include <emscripten.h>

// On the web the window system is the page: the program's window lives in
// the page's screen element, and the page is told when the program ends, so
// that it can say so and offer another game (web/play.js).
namespace form {

namespace {

EM_JS(void, setPageTitle, (const char *title), { document.title = UTF8ToString(title); });

EM_JS(void, tellPageOfEnd, (), {
    if (globalThis.smallgamesProgramEnded)
        globalThis.smallgamesProgramEnded();
});

} // namespace

void prepareWindowSystem() {}

void beginOpeningWindowSystem(const char *) {}

// The window closing, or the rules ending the program, ends the event loop.
void endOpeningWindowSystem()
{
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { tellPageOfEnd(); });
}

void identifyToDesktop(const QString &) {}

// No other client may destroy a window of the page's.
void endWhenAWindowIsDestroyedElsewhere() {}

// Qt's web platform shows a window full screen unless it is asked for its
// normal state; the layout's size then stands. A place the layout gives is
// the frame's, and is given again once the window has its frame: before,
// the web platform takes it for the inner area's and pushes the frame off
// the screen's edge.
void showWindow(QWidget &window)
{
    setPageTitle(window.windowTitle().toUtf8().constData());
    const bool placed = window.testAttribute(Qt::WA_Moved);
    const QPoint place = window.pos();
    window.showNormal();
    if (placed)
        window.move(place);
}

} // namespace form
