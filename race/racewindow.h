#pragma once

#include "racerules.h"

#include <QWidget>

#include <memory>

namespace form {
class PictureBox;
class QtButton;
class QtForm;
class QtImage;
class QtLabel;
class QtTimer;
} // namespace form

namespace race {

// Form1 of Scurrix: the track with its two sprites, the level buttons, the
// push button and the time display, each event routed to RaceRules.
class RaceWindow : public QWidget
{
    Q_OBJECT
public:
    // The controls of the layout, by their layout names.
    struct Controls {
        form::PictureBox *picture1 = nullptr;
        form::QtImage *image2 = nullptr;
        form::QtImage *image1 = nullptr;
        form::QtButton *command2 = nullptr;
        form::QtButton *command3 = nullptr;
        form::QtButton *command4 = nullptr;
        form::QtButton *command1 = nullptr;
        form::QtLabel *label1 = nullptr;
        form::QtLabel *label2 = nullptr;
        form::QtTimer *timer1 = nullptr;
        form::QtTimer *timer2 = nullptr;
        form::QtTimer *timer3 = nullptr;
    };

    explicit RaceWindow(QWidget *parent = nullptr);
    ~RaceWindow() override;

    form::QtForm &form() { return *m_form; }
    const Controls &controls() const { return m_controls; }
    const RaceState &state() const { return m_rules->state(); }

private:
    form::QtForm *m_form;
    Controls m_controls;
    std::unique_ptr<RaceRules> m_rules;
};

} // namespace race
