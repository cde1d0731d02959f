/*
 * Looks at widgets through Qt's accessibility interfaces, as a screen reader would, instead of
 * through their own properties. Each public function first asks for the widget's interface; where
 * there is none, the result is an empty string, an empty list or false.
 */
#include "assistive.h"

#include <QAccessible>
#include <QWidget>

namespace form::testing {

namespace {
QAccessibleInterface *accessible(QWidget *control) { return QAccessible::queryAccessibleInterface(control); }

bool readsText(QAccessibleInterface *node, const QString &text, int depth)
{
    // The widget itself is depth 0, so text is found down to depth 5 and missed from depth 6 on.
    if (!node || depth > 5)
        return false;
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
        if (node->text(kind) == text)
            return true;
    for (int i = 0; i < node->childCount(); ++i)
        if (readsText(node->child(i), text, depth + 1))
            return true;
    return false;
}
} // namespace

QString accessibleName(QWidget *control)
{
    QAccessibleInterface *node = accessible(control);
    return node ? node->text(QAccessible::Name) : QString();
}

QString accessibleDescription(QWidget *control)
{
    QAccessibleInterface *node = accessible(control);
    return node ? node->text(QAccessible::Description) : QString();
}

bool readsText(QWidget *widget, const QString &text) { return readsText(accessible(widget), text, 0); }

QList<QWidget *> accessibleChildren(QWidget *window)
{
    QList<QWidget *> children;
    // A child whose object is no QWidget still adds an entry, a null one: check the pointers
    // before use.
    if (QAccessibleInterface *node = accessible(window))
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface *child = node->child(i))
                children << qobject_cast<QWidget *>(child->object());
    return children;
}

bool pressAction(QWidget *button)
{
    QAccessibleInterface *node = accessible(button);
    QAccessibleActionInterface *actions = node ? node->actionInterface() : nullptr;
    // True tells only that the action was offered and called, not what the button did.
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace form::testing
