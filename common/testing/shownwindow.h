#pragma once

#include <memory>

namespace form::testing {

// One window, made and shown on first use and kept for the whole run, for
// the tests that only read it (and the data functions that name its controls).
template <typename Window> class ShownWindow
{
public:
    Window &operator()()
    {
        if (!m_window) {
            m_window = std::make_unique<Window>();
            m_window->show();
        }
        return *m_window;
    }

private:
    std::unique_ptr<Window> m_window;
};

} // namespace form::testing
