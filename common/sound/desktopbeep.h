#pragma once

struct ca_context;

namespace form {

// The desktop's alert sound. QApplication::beep() is silent on Wayland and on
// many X desktops, so the freedesktop event sound is played through
// libcanberra, with QApplication::beep() where that cannot play. A machine
// without a sound device is no error.
class DesktopBeep
{
public:
    DesktopBeep() = default;
    ~DesktopBeep();
    DesktopBeep(const DesktopBeep &) = delete;
    DesktopBeep &operator=(const DesktopBeep &) = delete;

    // Returns at once; cuts off the previous beep if it is still sounding,
    // so a beep every 49 ms does not pile up.
    void play();

private:
    bool playThroughCanberra();

    ca_context *m_context = nullptr;
    // Once the sound system has failed, every later beep would fail the same
    // way, each time at the cost of loading the sound and probing devices.
    bool m_canberraFailed = false;
};

} // namespace form
