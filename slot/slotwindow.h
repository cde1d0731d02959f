#pragma once

#include "slotrules.h"

#include <QWidget>

#include <memory>

class QPushButton;

namespace form {
class DigitLabel;
class QtButton;
class QtForm;
class QtLabel;
class QtTimer;
} // namespace form

namespace slot {

// Form1 of Reelora: the reel window with its three digits, the orange panel
// with the STOP and start buttons, and the credits, each event routed to
// SlotRules. The load handler has run once the window is built.
class SlotWindow : public QWidget
{
    Q_OBJECT
public:
    // The controls of the layout, by their layout names.
    struct Controls {
        form::DigitLabel *label1 = nullptr;
        form::DigitLabel *label2 = nullptr;
        form::DigitLabel *label3 = nullptr;
        QPushButton *command5 = nullptr;
        form::QtButton *command2 = nullptr;
        form::QtButton *command3 = nullptr;
        form::QtButton *command4 = nullptr;
        form::QtButton *command1 = nullptr;
        form::QtLabel *label5 = nullptr;
        form::QtLabel *label4 = nullptr;
        form::QtLabel *label6 = nullptr;
        form::QtTimer *timer1 = nullptr;
        form::QtTimer *timer2 = nullptr;
        form::QtTimer *timer3 = nullptr;
    };

    explicit SlotWindow(QWidget *parent = nullptr);
    ~SlotWindow() override;

    form::QtForm &form() { return *m_form; }
    const Controls &controls() const { return m_controls; }
    const SlotState &state() const { return m_rules->state(); }

private:
    form::QtForm *m_form;
    Controls m_controls;
    std::unique_ptr<SlotRules> m_rules;
};

} // namespace slot
