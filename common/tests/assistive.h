#pragma once

#include <QString>

class QWidget;

// What assistive technology makes of the controls and messages.
namespace form::testing {

// The name a screen reader reads for a control; empty if it has none.
QString accessibleName(QWidget *control);

// Whether a screen reader walking the accessible tree from a widget meets the
// text, as a name, value or description.
bool readsText(QWidget *widget, const QString &text);

} // namespace form::testing
