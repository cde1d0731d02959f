#pragma once

#include "formservices.h"

#include <QObject>

#include <memory>

class QWidget;

namespace form {

class DesktopBeep;

// The Qt side of the form services: messages are modal boxes on the window,
// titled with its title; closing the window ends the program and stops its
// timers; endRequested() asks main to end it at once.
class QtForm : public QObject, public FormServices
{
    Q_OBJECT
public:
    explicit QtForm(QWidget *window);
    ~QtForm() override;

    void showMessage(const std::string &text) override;
    void beep() override;
    void closeWindow() override;
    void endProgram() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void beeped();
    void endRequested();

private:
    QWidget *m_window;
    std::unique_ptr<DesktopBeep> m_beep;
};

} // namespace form
