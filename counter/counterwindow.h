#pragma once

#include "counterrules.h"

#include <QWidget>

#include <memory>

namespace form {
class QtButton;
class QtForm;
class QtLabel;
class QtTextBox;
} // namespace form

namespace counter {

// Form1 of Tallyo: the target box, the count display and the count button,
// each event routed to CounterRules.
class CounterWindow : public QWidget
{
    Q_OBJECT
public:
    // The controls of the layout, by their layout names.
    struct Controls {
        form::QtLabel *label2 = nullptr;
        form::QtTextBox *text1 = nullptr;
        form::QtLabel *label3 = nullptr;
        form::QtLabel *label5 = nullptr;
        form::QtLabel *label1 = nullptr;
        form::QtLabel *label4 = nullptr;
        form::QtButton *command1 = nullptr;
    };

    explicit CounterWindow(QWidget *parent = nullptr);
    ~CounterWindow() override;

    form::QtForm &form() { return *m_form; }
    const Controls &controls() const { return m_controls; }

private:
    form::QtForm *m_form;
    Controls m_controls;
    std::unique_ptr<CounterRules> m_rules;
};

} // namespace counter
