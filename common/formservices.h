#pragma once

#include <string>

// What a program's rules see of their window. The rules hold their own values
// and are handed the controls they use, typed, through their constructor, so
// they run the same under a real window and under a test's recording fake.
namespace form {

class Timer
{
public:
    virtual ~Timer() = default;
    // Switching on a timer that is already on keeps its rhythm: the race turns
    // the chase on at every push, and restarting it would hold the can still.
    virtual void setOn(bool on) = 0;
    // An interval of 0 never ticks, even while the timer is on.
    virtual void setInterval(int milliseconds) = 0;
};

class Label
{
public:
    virtual ~Label() = default;
    virtual void setCaption(const std::string &text) = 0;
    // Exactly the text last set: the slot game compares these texts.
    virtual std::string caption() const = 0;
};

class Button
{
public:
    virtual ~Button() = default;
    virtual void setEnabled(bool enabled) = 0;
};

class Image
{
public:
    virtual ~Image() = default;
    // Left edge inside the container, in layout pixels.
    virtual float left() const = 0;
    virtual void setLeft(float x) = 0;
};

class TextBox
{
public:
    virtual ~TextBox() = default;
    virtual std::string currentText() const = 0;
};

// What the rules ask of the window as a whole.
class FormServices
{
public:
    virtual ~FormServices() = default;

    // Modal: returns once the user has pressed OK.
    virtual void showMessage(const std::string &text) = 0;
    // Returns at once; a new beep cuts off one still sounding.
    virtual void beep() = 0;
    virtual void closeWindow() = 0;
    virtual void endProgram() = 0;
};

} // namespace form
