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
        form::DigitLabel *label1 = nullptr; // reel 1's digit
        form::DigitLabel *label2 = nullptr; // reel 2's digit
        form::DigitLabel *label3 = nullptr; // reel 3's digit
        QPushButton *command5 = nullptr;    // the orange panel, never usable
        form::QtButton *command2 = nullptr; // STOP 1
        form::QtButton *command3 = nullptr; // STOP 2
        form::QtButton *command4 = nullptr; // STOP 3
        form::QtButton *command1 = nullptr; // start
        form::QtLabel *label5 = nullptr;    // "残り" before the credits
        form::QtLabel *label4 = nullptr;    // the credits
        form::QtLabel *label6 = nullptr;    // "回" after them
        form::QtTimer *timer1 = nullptr;    // reel 1
        form::QtTimer *timer2 = nullptr;    // reel 2
        form::QtTimer *timer3 = nullptr;    // reel 3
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
