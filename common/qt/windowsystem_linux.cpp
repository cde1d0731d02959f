#include "windowsystem.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace form {

namespace {

// What Qt says while it opens the window system, held back until it is known
// whether it opened at all.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<HeldMessage> g_held;
QtMessageHandler g_previousHandler = nullptr;
std::string g_programName;

// Qt ends a program that finds no window system with an abort and a hint
// to reinstall it; the user is better served by one line on what is missing.
void holdWhileOpening(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        g_held.push_back({type, context.category ? context.category : "", text});
        return;
    }
    const bool anyDisplay =
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !qEnvironmentVariableIsEmpty("DISPLAY");
    std::string reason = "neither WAYLAND_DISPLAY nor DISPLAY is set";
    if (anyDisplay) {
        reason = "the display could not be opened";
        for (const HeldMessage &held : g_held)
            if (held.type == QtWarningMsg || held.type == QtCriticalMsg) {
                reason = held.text.toStdString();
                break;
            }
    }
    std::fprintf(stderr, "%s: needs a graphical session (X11 or Wayland): %s\n", g_programName.c_str(),
                 reason.c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

// X11 lets any client destroy any window; Qt takes no notice of it, and a
// program whose window is gone, or whose message box waits for an OK that
// can no longer come, would run on unseen. Qt's own destroys are told too,
// but for windows it no longer holds. Wayland's compositor can only ask a
// window to close, which Qt honours.
class DestroyedWindowWatch final : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        for (const QWindow *window : QGuiApplication::topLevelWindows()) {
            // handle() first: winId() would make a window Qt has let go.
            if (window->handle() && window->winId() == destroyed->window) {
                std::fprintf(stderr, "%s: a window was destroyed by another client of the X server\n",
                             g_programName.c_str());
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        }
        return false;
    }
};

bool onGnome()
{
    for (const QByteArray &desktop : qgetenv("XDG_CURRENT_DESKTOP").split(':'))
        if (desktop == "GNOME")
            return true;
    return false;
}

} // namespace

void endWhenAWindowIsDestroyedElsewhere()
{
    static DestroyedWindowWatch watch;
    QCoreApplication::instance()->installNativeEventFilter(&watch);
}

void beginOpeningWindowSystem(const char *programName)
{
    g_programName = programName;
    g_previousHandler = qInstallMessageHandler(holdWhileOpening);
}

void endOpeningWindowSystem()
{
    qInstallMessageHandler(g_previousHandler);
    for (const HeldMessage &held : g_held) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
        qt_message_output(held.type, context, held.text);
    }
    g_held.clear();
}

void identifyToDesktop(const QString &name)
{
    // The id of the desktop entry: Wayland shells match the window to its menu
    // entry and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.smallgames.") + name);
}

void showWindow(QWidget &window) { window.show(); }

// On X11 the window's pixels go to the server over the connection rather
// than through shared memory. A shared image may not be painted again before
// the server has read it, so Qt waits for a round trip first: Reelora's third
// reel repaints every 49 ms, and its waits cost more of a core than sending
// the few kilobytes of a digit. Only Qt's X11 platform reads the variable; a
// user's own setting stands.
void prepareWindowSystem()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
    // GNOME's Wayland session frames no window, and Qt before 6.8 frames its
    // own as GNOME does not: a message box minimized apart from its window,
    // which then ignores every click, placed beside that window rather than
    // over it, and a maximize button on a window of fixed size. Through
    // Xwayland GNOME frames, places and ties a box to its window itself, as
    // Qt 5 chose there. Qt 6.8 brings GNOME's own look (its adwaita
    // decoration) and modal dialogs on Wayland, and is left on Wayland.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qgetenv("XDG_SESSION_TYPE") == "wayland"
        && !qEnvironmentVariableIsEmpty("DISPLAY") && onGnome()
        && QLibraryInfo::version() < QVersionNumber(6, 8))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
}

} // namespace form
