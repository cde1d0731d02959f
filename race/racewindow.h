#pragma once

#include "racerules.h"

#include <QWidget>

#include <memory>

namespace form {
class QtForm;
}

namespace race {

// Form1 of Scurrix: the track with its two sprites, the level buttons, the
// push button and the time display, each event routed to RaceRules.
class RaceWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RaceWindow(QWidget *parent = nullptr);
    ~RaceWindow() override;

    form::QtForm &form() { return *m_form; }
    const RaceState &state() const { return m_rules->state(); }

private:
    form::QtForm *m_form;
    std::unique_ptr<RaceRules> m_rules;
};

} // namespace race
