#pragma once

#include <QList>
#include <QString>

class QWidget;

// What assistive technology makes of the controls and messages.
namespace form::testing {

// The name a screen reader reads for a control; empty if it has none.
QString accessibleName(QWidget *control);

// Its description, read after the name.
QString accessibleDescription(QWidget *control);

// Whether a screen reader walking the accessible tree from a widget meets the
// text, as a name, value or description.
bool readsText(QWidget *widget, const QString &text);

// The controls a screen reader meets as a window's children.
QList<QWidget *> accessibleChildren(QWidget *window);

// A screen reader's or a switch device's Press action on a button; false if
// the button offers none.
bool pressAction(QWidget *button);

} // namespace form::testing
