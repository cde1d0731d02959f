/*
 * Plays the alert through libcanberra and falls back to QApplication::beep(). One context, opened
 * at the first beep, serves the later ones until the destructor frees it. The first failure to
 * create, open or play sets m_canberraFailed, which nothing here clears, so later beeps go
 * straight to the platform's bell.
 */
#include "desktopbeep.h"

#include <QApplication>

#include <canberra.h>

namespace form {

namespace {
constexpr uint32_t kBeepId = 1;
}

DesktopBeep::~DesktopBeep()
{
    if (m_context)
        ca_context_destroy(m_context);
}

void DesktopBeep::play()
{
    if (!m_canberraFailed && playThroughCanberra())
        return;
    QApplication::beep();
}

// The context opens at the first beep, not with the window: Scurrix never
// beeps, and opening loads the sound backends.
bool DesktopBeep::playThroughCanberra()
{
    if (!m_context) {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            m_canberraFailed = true;
            return false;
        }
        const QByteArray name = QCoreApplication::applicationName().toUtf8();
        ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, name.constData(), nullptr);
        if (ca_context_open(m_context) != CA_SUCCESS) {
            m_canberraFailed = true;
            return false;
        }
    }
    // Stops the bell still sounding under this id, so a quick second beep replaces the first
    // instead of overlapping it.
    ca_context_cancel(m_context, kBeepId);
    if (ca_context_play(m_context, kBeepId, CA_PROP_EVENT_ID, "bell-window-system",
                        CA_PROP_EVENT_DESCRIPTION, "Alert", nullptr)
        == CA_SUCCESS)
        return true;
    m_canberraFailed = true;
    return false;
}

} // namespace form
