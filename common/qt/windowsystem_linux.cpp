#include "windowsystem.h"

#include <QByteArray>
#include <QtGlobal>

namespace form {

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
}

} // namespace form
