#pragma once

#include "formservices.h"
#include "picture.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <string>

// The controls of a layout as Qt builds them: each is the widget (or timer)
// and, at once, the interface the rules drive it through.
namespace form {

class QtTimer : public QTimer, public Timer
{
    Q_OBJECT
public:
    QtTimer(QObject *owner, int milliseconds, bool on);
    void setOn(bool on) override;
    // Also QTimer's own setInterval, hidden: here 0 means "never ticks",
    // where a QTimer would fire at every pass of the event loop.
    void setInterval(int milliseconds) override;
    bool isOn() const { return m_on; }

private:
    void apply();
    bool m_on;
};

class QtButton : public QPushButton, public Button
{
public:
    using QPushButton::QPushButton;
    void setEnabled(bool enabled) override { QPushButton::setEnabled(enabled); }

protected:
    // Return and Enter press the button as Space does, held and repeated
    // alike: on the desktop the layouts come from they press the focused
    // command button, where Qt leaves them to a dialog's default button.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void handleAsSpace(QKeyEvent *event);
};

class QtLabel : public QLabel, public Label
{
public:
    QtLabel(const QString &caption, QWidget *parent);
    void setCaption(const std::string &text) override;
    std::string caption() const override { return m_caption; }

private:
    std::string m_caption;
};

class QtImage : public Picture, public Image
{
public:
    using Picture::Picture;
    float left() const override { return m_left; }
    void setLeft(float x) override;

private:
    float m_left = 0;
};

class QtTextBox : public QLineEdit, public TextBox
{
public:
    using QLineEdit::QLineEdit;
    std::string currentText() const override { return text().toStdString(); }
};

// Gives one colour of a control's palette, whatever the desktop's palette.
void setColour(QWidget *control, QPalette::ColorRole role, const QColor &colour);

// A picture box: a plain one-pixel frame around an inner area that shows its
// picture from the top-left corner and clips the images it holds. With the
// focus, it shows a focus frame inside its own, over the picture and under
// the images.
class PictureBox : public QFrame
{
public:
    PictureBox(const QString &picture, const QString &pictureName, const QColor &background, QWidget *parent);
    QWidget *inner() const { return m_inner; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_inner;
    QWidget *m_focusFrame;
};

} // namespace form
