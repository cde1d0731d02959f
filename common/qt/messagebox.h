#pragma once

#include <QString>

class QWidget;

namespace form {

// A message as the programs show it: one text, plain, one OK, no icon,
// titled with the window's title, modal on the window. Returns after OK.
void showMessageBox(QWidget *window, const QString &text);

// The narrowest a box may be for a window manager to show its whole title:
// the title in the desktop's font, bold, and on each side the room a title
// bar takes for its icon and buttons.
int messageBoxMinimumWidth(const QString &title);

} // namespace form
