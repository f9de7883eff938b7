#pragma once
// Widgets built from a dialog template: one per control, placed and sized from dialog units,
// named by the template, shown or hidden as the template says.

#include <unordered_map>
#include <vector>

#include <QIcon>
#include <QWidget>

#include "resources/dialog_template.h"
#include "ui/dialog/dialog_units.h"

class QComboBox;
class QLabel;

namespace kestrel {

class TemplateControls {
public:
    // Creates the template's controls as children of `owner`, in template order (which is
    // also the tab order). Combo boxes get their closed height; their list shows as many
    // items as the template's dropped-down height holds.
    void build(QWidget* owner, const DialogTemplate& dialogTemplate, const DialogUnits& units,
               const QIcon& icon);

    // The widget of a control id; null when the template has none.
    QWidget* widget(int controlId) const;
    QComboBox* combo(int controlId) const;
    QLabel* label(int controlId) const;
    // Every widget, in template order, with its control.
    const std::vector<std::pair<const ControlTemplate*, QWidget*>>& all() const { return all_; }

private:
    std::vector<std::pair<const ControlTemplate*, QWidget*>> all_;
    std::unordered_map<int, QWidget*> byId_;
};

}  // namespace kestrel
