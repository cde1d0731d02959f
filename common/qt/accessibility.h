#pragma once

class QWidget;

// What a screen reader or a switch device makes of the programs' controls.
namespace form {

// Replaces Qt's accessible buttons and windows (call once, before the first
// window is built): the Press action of every button is one click, queued at
// once and returning at once, as Qt's own animated press merges presses that
// come faster than its animation and waits out a modal box it opens.
void installAccessibility();

// Keeps a purely decorative control out of the accessibility tree.
void markAsDecoration(QWidget *control);

} // namespace form
