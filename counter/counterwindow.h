#pragma once

#include "counterrules.h"

#include <QWidget>

#include <memory>

namespace form {
class QtForm;
}

namespace counter {

// Form1 of Tallyo: the target box, the count display and the count button,
// each event routed to CounterRules.
class CounterWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CounterWindow(QWidget *parent = nullptr);
    ~CounterWindow() override;

    form::QtForm &form() { return *m_form; }

private:
    form::QtForm *m_form;
    std::unique_ptr<CounterRules> m_rules;
};

} // namespace counter
