#pragma once
// The About box: the program's name and version, the icon and OK.

#include <QDialog>

#include "ui/dialog/template_controls.h"

namespace kestrel {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

private:
    TemplateControls controls_;
};

}  // namespace kestrel
