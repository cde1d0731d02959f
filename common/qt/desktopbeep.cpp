#include "desktopbeep.h"

#include <QApplication>

#include <canberra.h>

namespace form {

namespace {
constexpr uint32_t kBeepId = 1;
}

DesktopBeep::DesktopBeep()
{
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, name.constData(), nullptr);
    // Opening once up front: a context that cannot open (no sound server, no
    // device) would otherwise retry on every beep.
    if (ca_context_open(m_context) != CA_SUCCESS) {
        ca_context_destroy(m_context);
        m_context = nullptr;
    }
}

DesktopBeep::~DesktopBeep()
{
    if (m_context)
        ca_context_destroy(m_context);
}

void DesktopBeep::play()
{
    if (m_context) {
        ca_context_cancel(m_context, kBeepId);
        if (ca_context_play(m_context, kBeepId, CA_PROP_EVENT_ID, "bell-window-system",
                            CA_PROP_EVENT_DESCRIPTION, "Alert", nullptr)
            == CA_SUCCESS)
            return;
    }
    QApplication::beep();
}

} // namespace form
