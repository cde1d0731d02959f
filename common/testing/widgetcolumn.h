#pragma once

#include <QWidget>

namespace form::testing {

// A control as a test table's QWidget * column holds it: a column compares
// its type exactly, so a QtButton * must arrive as a QWidget *.
inline QWidget *widget(QWidget *control) { return control; }

} // namespace form::testing
