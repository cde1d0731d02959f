#pragma once

#include "formservices.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A recording stand-in for the window: controls are plain values made on
// first use, and every message, beep, close and end is logged in order.
namespace form::testing {

struct FakeTimer : Timer {
    bool on = false;
    int milliseconds = 0;
    void setOn(bool value) override { on = value; }
    bool isOn() const override { return on; }
    void setInterval(int value) override { milliseconds = value; }
    int interval() const override { return milliseconds; }
    // Whether a real timer in this state would tick at all.
    bool ticks() const { return on && milliseconds > 0; }
};

struct FakeLabel : Label {
    std::string text;
    void setCaption(const std::string &value) override { text = value; }
    std::string caption() const override { return text; }
};

struct FakeButton : Button {
    bool enabled = true; // a fixture sets the layout's disabled buttons
    void setEnabled(bool value) override { enabled = value; }
    bool isEnabled() const override { return enabled; }
};

struct FakeImage : Image {
    float x = 0;
    float left() const override { return x; }
    void setLeft(float value) override { x = value; }
};

struct FakeTextBox : TextBox {
    std::string value;
    std::string text() const override { return value; }
};

class FakeForm : public FormServices
{
public:
    FakeTimer &timer(const std::string &name) override { return get(m_timers, name); }
    FakeLabel &label(const std::string &name) override { return get(m_labels, name); }
    FakeButton &button(const std::string &name) override { return get(m_buttons, name); }
    FakeImage &image(const std::string &name) override { return get(m_images, name); }
    FakeTextBox &textBox(const std::string &name) override { return get(m_textBoxes, name); }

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

private:
    template <typename Control>
    static Control &get(std::map<std::string, std::unique_ptr<Control>> &controls,
                        const std::string &name)
    {
        auto &slot = controls[name];
        if (!slot)
            slot = std::make_unique<Control>();
        return *slot;
    }

    std::map<std::string, std::unique_ptr<FakeTimer>> m_timers;
    std::map<std::string, std::unique_ptr<FakeLabel>> m_labels;
    std::map<std::string, std::unique_ptr<FakeButton>> m_buttons;
    std::map<std::string, std::unique_ptr<FakeImage>> m_images;
    std::map<std::string, std::unique_ptr<FakeTextBox>> m_textBoxes;
};

} // namespace form::testing
