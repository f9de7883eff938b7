/*
 * Builds the About box from its dialog template, which gives the caption, font, controls and fixed
 * size.
 */
#include "ui/dialog/about_dialog.h"

#include <QPushButton>

#include "ui/dialog/app_icon.h"

namespace kestrel {

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    const DialogTemplate& t = *findDialogTemplate(kAboutDialogTemplate);
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QString::fromUtf8(t.caption.data(), static_cast<qsizetype>(t.caption.size())));
    const QIcon icon = applicationIcon();
    setWindowIcon(icon);
    setFont(templateFont(t));
    // Measured after setFont, since the units depend on the font the dialog really uses.
    const DialogUnits units(font());
    controls_.build(this, t, units, icon);
    setFixedSize(units.toPixels(t.rect).size());
    // If control 1 is no push button, the title bar's close button still ends the box.
    if (auto* ok = qobject_cast<QPushButton*>(controls_.widget(1))) {
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        ok->setFocus();
    }
}

CAboutDlg::~CAboutDlg() = default;

}  // namespace kestrel
