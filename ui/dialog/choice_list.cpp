/*
 * Replaces Qt's accessibility interface for these lists with one of their own. The first list
 * constructed installs a factory; when Qt wants an interface for a list, the factory wraps it in a
 * ChoiceListAccessible. That object keeps no state and reads the item, the view and its visibility
 * from the widget at each call.
 */
#include "ui/dialog/choice_list.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

namespace kestrel {

namespace {

// The list as a combo box: named by its accessible name, its value the item shown, its one
// child the list that drops down, and its actions those of a combo box.
class ChoiceListAccessible : public QAccessibleWidget {
public:
    explicit ChoiceListAccessible(ChoiceList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            return list()->currentText();
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return list()->view() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        // The view is the single child, at index 0; indexOfChild must agree with this.
        return index == 0 && list()->view() != nullptr ? QAccessible::queryAccessibleInterface(list()->view())
                                                       : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && child->object() == list()->view() ? 0 : -1;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction()) {
            // Both actions toggle: an open list closes, a closed one opens.
            if (list()->view() != nullptr && list()->view()->isVisible()) {
                list()->hidePopup();
            } else {
                list()->showPopup();
            }
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    ChoiceList* list() const { return static_cast<ChoiceList*>(widget()); }
};

QAccessibleInterface* choiceListAccessible(const QString& /*key*/, QObject* object)
{
    // Null for another kind of object lets Qt go on to its other factories.
    auto* list = qobject_cast<ChoiceList*>(object);
    return list != nullptr ? new ChoiceListAccessible(list) : nullptr;
}

}  // namespace

ChoiceList::ChoiceList(QWidget* parent) : QComboBox(parent)
{
    // A static's initializer runs once, so further lists do not install the factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(choiceListAccessible);
        return true;
    }();
    (void)factoryInstalled;
}

}  // namespace kestrel
