#pragma once
// The findings of the design check beside the settings dialog: a separate, non-modal list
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

class CKestrelView;

class FindingsWindow : public QWidget {
    Q_OBJECT
public:
    // A tool window of `dialog`, shown beside it each time the dialog is shown. `layerNames`
    // holds the name of image i + 1 at i (may be shorter). The dialog's layer list (the combo
    // box named "layerSelector") and `view` are what a chosen finding drives.
    FindingsWindow(const std::vector<Finding>& findings, const std::vector<std::string>& layerNames,
                   QWidget* dialog, CKestrelView* view);

    // Chooses the finding at `index` (in the order given), as a click on it does.
    void chooseFinding(int index);
    // Headings (one per image, not selectable) and the findings under them.
    QListWidget* list() const { return list_; }

    // The layer list item that shows image `image`; -1 for none.
    static int layerItemForImage(std::uint32_t image);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFinding(QListWidgetItem* item);
    void placeBesideDialog();

    std::vector<Finding> findings_;
    QWidget* dialog_;
    CKestrelView* view_;
    QListWidget* list_;
    std::vector<QListWidgetItem*> items_;
};

// Makes the findings window for a dialog when there are findings (a clean design gets none);
// the dialog owns it.
FindingsWindow* attachFindingsWindow(const std::vector<Finding>& findings,
                                     const std::vector<std::string>& layerNames, QWidget* dialog,
                                     CKestrelView* view);

}  // namespace kestrel
