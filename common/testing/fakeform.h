#pragma once

#include "formservices.h"

#include <functional>
#include <string>
#include <vector>

// A recording stand-in for the window: controls are plain values a test
// fixture owns and hands to the rules, and every message, beep, close and end
// is logged in order.
namespace form::testing {

struct FakeTimer : Timer {
    bool on = false;
    int milliseconds = 0;
    FakeTimer(int interval = 0, bool running = false) : on(running), milliseconds(interval) {}
    void setOn(bool value) override { on = value; }
    void setInterval(int value) override { milliseconds = value; }
    // Whether a real timer in this state would tick at all.
    bool ticks() const { return on && milliseconds > 0; }
};

struct FakeLabel : Label {
    std::string text;
    FakeLabel(std::string caption = {}) : text(std::move(caption)) {}
    void setCaption(const std::string &value) override { text = value; }
    std::string caption() const override { return text; }
};

struct FakeButton : Button {
    bool enabled;
    FakeButton(bool usable = true) : enabled(usable) {}
    void setEnabled(bool value) override { enabled = value; }
};

struct FakeImage : Image {
    float x;
    FakeImage(float left = 0) : x(left) {}
    float left() const override { return x; }
    void setLeft(float value) override { x = value; }
};

struct FakeTextBox : TextBox {
    std::string value;
    std::string currentText() const override { return value; }
};

class FakeForm : public FormServices
{
public:
    void showMessage(const std::string &text) override
    {
        events.push_back("message " + text);
        if (whileMessageOpen)
            whileMessageOpen(text);
    }
    void beep() override { events.push_back("beep"); }
    void closeWindow() override { events.push_back("close"); }
    void endProgram() override { events.push_back("end"); }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const std::string &event : events)
            if (event.rfind("message ", 0) == 0)
                texts.push_back(event.substr(8));
        return texts;
    }

    // Every message, beep, close and end, in order.
    std::vector<std::string> events;
    // Runs while a message is open, before its OK: the place where a modal
    // box's own event loop would deliver ticks.
    std::function<void(const std::string &)> whileMessageOpen;
};

} // namespace form::testing
