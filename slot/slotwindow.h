#pragma once

#include "slotrules.h"

#include <QWidget>

#include <memory>

namespace form {
class QtForm;
}

namespace slot {

// Form1 of Reelora: the reel window with its three digits, the orange panel
// with the STOP and start buttons, and the credits, each event routed to
// SlotRules. The load handler has run once the window is built.
class SlotWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SlotWindow(QWidget *parent = nullptr);
    ~SlotWindow() override;

    form::QtForm &form() { return *m_form; }
    const SlotState &state() const { return m_rules->state(); }

private:
    form::QtForm *m_form;
    std::unique_ptr<SlotRules> m_rules;
};

} // namespace slot
