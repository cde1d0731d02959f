#include "accessibility.h"

#include "digitlabel.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>

namespace form {

namespace {

constexpr char kDecoration[] = "formDecoration";

// A click the user could make now: a window under a modal box takes none,
// as it takes no mouse click.
bool canBeClicked(const QAbstractButton &button)
{
    if (!button.isEnabled() || !button.isVisible())
        return false;
    const QWidget *modal = QApplication::activeModalWidget();
    return !modal || modal == button.window() || modal->isAncestorOf(&button);
}

class PressableButton : public QAccessibleWidget
{
public:
    explicit PressableButton(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            QString caption = button()->text();
            return caption.remove(QLatin1Char('&'));
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    // Queued, so that a click which opens a modal box does not hold the
    // caller until the box is answered; one click per press, so that none
    // is merged. As a mouse click, it counts only if the button could take
    // it when pressed, and when its turn comes after the presses before it.
    void doAction(const QString &action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!canBeClicked(*button()))
            return;
        QPointer<QAbstractButton> pressed = button();
        QMetaObject::invokeMethod(
            pressed,
            [pressed] {
                if (pressed && canBeClicked(*pressed))
                    pressed->click();
            },
            Qt::QueuedConnection);
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// A digit label reads as a label does: its caption is its name.
class CaptionText : public QAccessibleWidget
{
public:
    explicit CaptionText(DigitLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<DigitLabel *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// A window whose decorative children a screen reader does not meet.
class WindowWithDecorations : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(shownChildren().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = shownChildren();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(shownChildren().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

private:
    QList<QWidget *> shownChildren() const
    {
        QList<QWidget *> shown;
        for (QObject *child : widget()->children()) {
            auto *control = qobject_cast<QWidget *>(child);
            if (control && !control->isWindow() && !control->property(kDecoration).toBool())
                shown << control;
        }
        return shown;
    }
};

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("QPushButton"))
        return new PressableButton(static_cast<QAbstractButton *>(widget));
    if (className == QLatin1String(DigitLabel::staticMetaObject.className()))
        return new CaptionText(static_cast<DigitLabel *>(widget));
    // The programs' own windows, which derive from QWidget itself: whether a
    // child is decoration is read when the tree is walked, so it need not be
    // marked before the window's interface is first made.
    const QMetaObject *meta = object->metaObject();
    if (className == QLatin1String(meta->className()) && widget->isWindow()
        && meta->superClass() == &QWidget::staticMetaObject)
        return new WindowWithDecorations(widget);
    return nullptr;
}

} // namespace

void installAccessibility() { QAccessible::installFactory(accessibleFor); }

void markAsDecoration(QWidget *control) { control->setProperty(kDecoration, true); }

} // namespace form
