#pragma once

class QWidget;

namespace form {

// A window of fixed size stays so: a maximize or full-screen request, as the
// title bar Qt draws itself on Wayland offers whatever the window's flags
// say, is taken back at once.
void keepFixedSize(QWidget &window);

} // namespace form
