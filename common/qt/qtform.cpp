#include "qtform.h"

#include "desktopbeep.h"
#include "svgpicture.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace form {

namespace {

class QtTimer : public Timer
{
public:
    QtTimer(QTimer *timer, int interval, bool on) : m_timer(timer), m_interval(interval), m_on(on)
    {
        // The race clock counts ticks as time, and the reels should keep their
        // rhythm, so no timer may be coalesced or let slip.
        m_timer->setTimerType(Qt::PreciseTimer);
        apply();
    }
    void setOn(bool on) override
    {
        if (on == m_on)
            return;
        m_on = on;
        apply();
    }
    bool isOn() const override { return m_on; }
    void setInterval(int milliseconds) override
    {
        if (milliseconds == m_interval)
            return;
        m_interval = milliseconds;
        apply();
    }
    int interval() const override { return m_interval; }

private:
    // A QTimer with interval 0 would fire at every pass of the event loop;
    // here 0 means it never ticks.
    void apply()
    {
        if (m_on && m_interval > 0)
            m_timer->start(m_interval);
        else
            m_timer->stop();
    }

    QTimer *m_timer;
    int m_interval;
    bool m_on;
};

class QtLabel : public Label
{
public:
    QtLabel(QLabel *label, const QString &caption) : m_label(label), m_caption(caption.toStdString()) {}
    void setCaption(const std::string &text) override
    {
        m_caption = text;
        m_label->setText(QString::fromStdString(text));
    }
    std::string caption() const override { return m_caption; }

private:
    QLabel *m_label;
    std::string m_caption;
};

class QtButton : public Button
{
public:
    explicit QtButton(QPushButton *button) : m_button(button) {}
    void setEnabled(bool enabled) override { m_button->setEnabled(enabled); }
    bool isEnabled() const override { return m_button->isEnabled(); }

private:
    QPushButton *m_button;
};

class QtImage : public Image
{
public:
    QtImage(QWidget *widget) : m_widget(widget), m_left(float(widget->x())) {}
    float left() const override { return m_left; }
    void setLeft(float x) override
    {
        m_left = x;
        // Far past the edge the picture is clipped away anyway.
        const float onScreen = std::isfinite(x) ? std::clamp(x, -100000.0f, 100000.0f) : 100000.0f;
        m_widget->move(int(std::lround(onScreen)), m_widget->y());
    }

private:
    QWidget *m_widget;
    float m_left;
};

class QtTextBox : public TextBox
{
public:
    explicit QtTextBox(QLineEdit *edit) : m_edit(edit) {}
    std::string text() const override { return m_edit->text().toStdString(); }

private:
    QLineEdit *m_edit;
};

// A command button that shows its face colour, enabled or not, with the
// raised edges of a classic button.
QString faceStyle(const QColor &face)
{
    return QStringLiteral(
               "QPushButton { background-color: %1; color: black;"
               " border-style: solid; border-width: 2px;"
               " border-color: white rgb(64,64,64) rgb(64,64,64) white; }"
               "QPushButton:pressed { border-color: rgb(64,64,64) white white rgb(64,64,64); }"
               "QPushButton:focus { border-color: black; }"
               "QPushButton:pressed:focus { border-color: black; }"
               "QPushButton:disabled { color: rgb(128,128,128); }")
        .arg(face.name());
}

template <typename Control>
Control &find(const std::map<std::string, std::unique_ptr<Control>> &controls, const std::string &name)
{
    return *controls.at(name);
}

} // namespace

QtForm::QtForm(QWidget *window, const QString &title)
    : QObject(window), m_window(window), m_title(title), m_beep(std::make_unique<DesktopBeep>())
{
    m_window->setWindowTitle(title);
    m_window->installEventFilter(this);
}

// A closed window ends the program: none of its timers may tick on into a
// handler, and from there into a message over a window that is gone.
bool QtForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        for (auto &[name, timer] : m_timers)
            timer->setOn(false);
    return QObject::eventFilter(watched, event);
}

QtForm::~QtForm() = default;

QPushButton *QtForm::addButton(const std::string &name, QWidget *parent, const QRect &geometry,
                               const QString &caption, const QColor &face, const QFont &font,
                               bool enabled)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromStdString(name));
    button->setGeometry(geometry);
    button->setFont(font);
    if (face.isValid())
        button->setStyleSheet(faceStyle(face));
    button->setEnabled(enabled);
    m_buttons[name] = std::make_unique<QtButton>(button);
    return button;
}

QLabel *QtForm::addLabel(const std::string &name, QWidget *parent, const QRect &geometry,
                         const QString &caption, LabelBackground background, const QFont &font)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromStdString(name));
    label->setGeometry(geometry);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(background == LabelBackground::Opaque);
    m_labels[name] = std::make_unique<QtLabel>(label, caption);
    return label;
}

QWidget *QtForm::addImage(const std::string &name, QWidget *parent, const QRect &geometry,
                          const QString &picture, const QString &accessibleName)
{
    auto *image = new SvgPicture(picture, accessibleName, parent);
    image->setObjectName(QString::fromStdString(name));
    image->setGeometry(geometry);
    m_images[name] = std::make_unique<QtImage>(image);
    return image;
}

QLineEdit *QtForm::addTextBox(const std::string &name, QWidget *parent, const QRect &geometry)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromStdString(name));
    edit->setGeometry(geometry);
    m_textBoxes[name] = std::make_unique<QtTextBox>(edit);
    return edit;
}

QTimer *QtForm::addTimer(const std::string &name, int intervalMilliseconds, bool on)
{
    auto *timer = new QTimer(m_window);
    timer->setObjectName(QString::fromStdString(name));
    m_timers[name] = std::make_unique<QtTimer>(timer, intervalMilliseconds, on);
    return timer;
}

Timer &QtForm::timer(const std::string &name) { return find(m_timers, name); }
Label &QtForm::label(const std::string &name) { return find(m_labels, name); }
Button &QtForm::button(const std::string &name) { return find(m_buttons, name); }
Image &QtForm::image(const std::string &name) { return find(m_images, name); }
TextBox &QtForm::textBox(const std::string &name) { return find(m_textBoxes, name); }

void QtForm::showMessage(const std::string &text)
{
    QMessageBox box(QMessageBox::NoIcon, m_title, QString::fromStdString(text), QMessageBox::Ok,
                    m_window);
    box.setTextFormat(Qt::PlainText);
    // Some styles put a tick on dialog buttons; the box shows nothing but its text.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

void QtForm::beep()
{
    m_beep->play();
    emit beeped();
}

void QtForm::closeWindow() { m_window->close(); }

void QtForm::endProgram()
{
    m_window->hide();
    emit endRequested();
}

} // namespace form
