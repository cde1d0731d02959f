/*
 * Reads what Qt's accessibility interfaces report for a widget, either its name or any matching
 * text found depth first among its descendants.
 */
#include "assistive.h"

#include <QAccessible>
#include <QWidget>

namespace form::testing {

QString accessibleName(QWidget *control)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

namespace {
bool readsText(QAccessibleInterface *node, const QString &text, int depth)
{
    // Reads the start node and five levels below it; the limit also ends a walk through nodes that
    // lead back to themselves.
    if (!node || depth > 5)
        return false;
    // The whole string must match, not a part of it.
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
        if (node->text(kind) == text)
            return true;
    for (int i = 0; i < node->childCount(); ++i)
        if (readsText(node->child(i), text, depth + 1))
            return true;
    return false;
}
} // namespace

bool readsText(QWidget *widget, const QString &text)
{
    return readsText(QAccessible::queryAccessibleInterface(widget), text, 0);
}

} // namespace form::testing
