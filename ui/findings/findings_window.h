#pragma once
// The findings of the design check inside the settings dialog, under the preview: a list
// grouped by image, each finding's text led by its severity. Choosing a finding shows its layer
// in the preview with the finding's rectangle framed, and the safe areas with a finding about
// them. The arrow keys move from finding to finding, over the headings.

#include <string>
#include <vector>

#include <QWidget>

#include "check/finding.h"

class QComboBox;
class QListWidget;
class QListWidgetItem;

namespace kestrel {

class CKestrelDlg;
class CKestrelView;

class FindingsPanel : public QWidget {
    Q_OBJECT
public:
    // A panel for `dialog`'s window. `layerNames` holds the name of image i + 1 at i (may be
    // shorter). The dialog's layer list (the combo box named "layerSelector") and `view` are
    // what a chosen finding drives.
    FindingsPanel(const std::vector<Finding>& findings, const std::vector<std::string>& layerNames,
                  QWidget* dialog, CKestrelView* view);

    // Chooses the finding at `index` (in the order given), as a click on it does.
    void chooseFinding(int index);
    // Headings (one per image, not selectable) and the findings under them.
    QListWidget* list() const { return list_; }
    // The list item of the finding at `index`.
    QListWidgetItem* itemOfFinding(int index) const;

    // The layer list item that shows image `image`; -1 for none.
    static int layerItemForImage(std::uint32_t image);

    // The height the dialog keeps for the panel: the summary and a few lines of the list.
    int preferredHeight() const;

private:
    void showFinding(QListWidgetItem* item);

    std::vector<Finding> findings_;
    QWidget* dialog_;
    CKestrelView* view_;
    QListWidget* list_;
    std::vector<QListWidgetItem*> items_;
};

// Puts the findings panel under the dialog's preview when there are findings (a clean design
// gets none); the dialog owns it.
FindingsPanel* attachFindingsPanel(const std::vector<Finding>& findings,
                                   const std::vector<std::string>& layerNames, CKestrelDlg& dialog);

}  // namespace kestrel
