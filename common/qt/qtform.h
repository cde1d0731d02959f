#pragma once

#include "formservices.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

#include <map>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace form {

class DesktopBeep;

enum class LabelBackground { Transparent, Opaque };

// The Qt side of the form services: builds a window's named controls from its
// layout and lets the rules reach them by name. Messages are modal boxes on
// the window; closing the window ends the program; endRequested() asks main
// to end it at once.
class QtForm : public QObject, public FormServices
{
    Q_OBJECT
public:
    QtForm(QWidget *window, const QString &title);
    ~QtForm() override;

    QWidget *window() const { return m_window; }

    // A face colour gives a button of that colour (kept when disabled); an
    // invalid QColor, an ordinary button of the style.
    QPushButton *addButton(const std::string &name, QWidget *parent, const QRect &geometry,
                           const QString &caption, const QColor &face,
                           const QFont &font = QFont(), bool enabled = true);
    QLabel *addLabel(const std::string &name, QWidget *parent, const QRect &geometry,
                     const QString &caption, LabelBackground background,
                     const QFont &font = QFont());
    QWidget *addImage(const std::string &name, QWidget *parent, const QRect &geometry,
                      const QString &picture, const QString &accessibleName);
    QLineEdit *addTextBox(const std::string &name, QWidget *parent, const QRect &geometry);
    QTimer *addTimer(const std::string &name, int intervalMilliseconds, bool on);

    Timer &timer(const std::string &name) override;
    Label &label(const std::string &name) override;
    Button &button(const std::string &name) override;
    Image &image(const std::string &name) override;
    TextBox &textBox(const std::string &name) override;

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
    QString m_title;
    std::unique_ptr<DesktopBeep> m_beep;
    std::map<std::string, std::unique_ptr<Timer>> m_timers;
    std::map<std::string, std::unique_ptr<Label>> m_labels;
    std::map<std::string, std::unique_ptr<Button>> m_buttons;
    std::map<std::string, std::unique_ptr<Image>> m_images;
    std::map<std::string, std::unique_ptr<TextBox>> m_textBoxes;
};

} // namespace form
