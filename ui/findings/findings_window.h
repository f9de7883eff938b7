#pragma once
// The findings of the design check inside the settings dialog, under the preview: a list
// grouped by image. Choosing a finding shows its layer in the preview with the finding's
// rectangle framed.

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
