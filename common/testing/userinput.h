#pragma once

class QWidget;

// Input that takes the user's road through the window system, so that a
// window blocked by a modal box drops it as it would a real click.
namespace form::testing {

void clickThroughWindowSystem(QWidget *control);

// As the window's close box does.
void closeFromCloseBox(QWidget &window);

} // namespace form::testing
