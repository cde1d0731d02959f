#pragma once

#include <memory>

namespace form {

// The desktop's alert sound. On Linux the sound theme's bell-window-system,
// played on the desktop's sound server; where there is no server, or no
// sound, the platform's bell (QApplication::beep()), which is silent on
// Wayland and on many X desktops. On Windows the user's Default Beep. A
// machine without any is no error, and says nothing.
class DesktopBeep
{
public:
    // Opens nothing: Scurrix never beeps.
    DesktopBeep();
    ~DesktopBeep();
    DesktopBeep(const DesktopBeep &) = delete;
    DesktopBeep &operator=(const DesktopBeep &) = delete;

    // Returns at once; starts the sound again from its beginning if it is
    // still sounding, so a beep every 49 ms does not pile up.
    void play();

private:
    // Each platform's player, defined by its implementation.
    class Bell;
    std::unique_ptr<Bell> m_bell;
};

} // namespace form
