/*
 * Lists design check findings under headings by image and turns the choice of one into a change of
 * layer and a frame in the preview. The constructor copies the findings, fills the list and
 * connects its current item to showFinding(), so a click, a key press and chooseFinding() all take
 * the same path. Each finding's item carries its index into findings_, which leads back from the
 * list to the finding. attachFindingsPanel() builds the panel and hands it to the dialog.
 */
#include "ui/findings/findings_window.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "analysis/image_roles.h"
#include "ui/dialog/kestrel_dlg.h"
#include "ui/preview/kestrel_view.h"

namespace kestrel {

namespace {

// Set on finding items only; its absence is how showFinding() recognises a heading.
constexpr int kFindingRole = Qt::UserRole + 1;

QString qText(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QIcon severityIcon(Severity severity, const QStyle* style)
{
    switch (severity) {
    case Severity::Error: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case Severity::Warning: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case Severity::Note: break;
    }
    return style->standardIcon(QStyle::SP_MessageBoxInformation);
}

}  // namespace

// Two images share item 3, and no image leads to item 7. The numbers are positions in the dialog's
// combo box, so reordering that list means changing them here too.
int FindingsPanel::layerItemForImage(std::uint32_t image)
{
    // The layer list: Background, Subpicture, Button Color, Button Area, Button Mask,
    // Thumbnail Area, Thumbnail Mask, Button Acttion, Text.
    switch (image) {
    case kBackgroundImage: return 0;
    case kSubpictureImage: return 1;
    case kColorChartImage: return 2;
    case kButtonAreaImage:
    case kButtonArtImage: return 3;
    case kButtonMaskImage: return 4;
    case kThumbnailAreaImage: return 5;
    case kThumbnailMaskImage: return 6;
    case kTextAreaImage: return 8;
    default: return -1;
    }
}

FindingsPanel::FindingsPanel(const std::vector<Finding>& findings,
                             const std::vector<std::string>& layerNames, QWidget* dialog,
                             CKestrelView* view)
    : QWidget(dialog), findings_(findings), dialog_(dialog), view_(view), list_(new QListWidget(this))
{
    setObjectName(QStringLiteral("findingsPanel"));

    int counts[3] = {0, 0, 0};
    for (const Finding& f : findings_) {
        // The severity is used directly as an index, so its values must stay within 0 to 2.
        ++counts[int(f.severity)];
    }
    auto label = new QLabel(
        QStringLiteral("Design chec&k: %1 error(s), %2 warning(s), %3 note(s). Choose one to see it in the preview.")
            .arg(counts[int(Severity::Error)])
            .arg(counts[int(Severity::Warning)])
            .arg(counts[int(Severity::Note)]),
        this);
    label->setWordWrap(true);
    // With the buddy set, the label's mnemonic (Alt+K) moves the focus to the list.
    label->setBuddy(list_);

    list_->setObjectName(QStringLiteral("findings"));
    list_->setAccessibleName(QStringLiteral("Design check findings"));
    // Whole sentences: wrapped to the window's width, never cut short.
    list_->setWordWrap(true);
    list_->setTextElideMode(Qt::ElideNone);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSpacing(2);
    std::uint32_t image = 0;
    for (std::size_t i = 0; i < findings_.size(); ++i) {
        const Finding& f = findings_[i];
        // Only neighbours are compared, so findings must arrive grouped by image for each image to
        // get a single heading. The test for i == 0 gives the first finding a heading even if its
        // image is 0.
        if (i == 0 || f.image != image) {
            image = f.image;
            QString heading = QStringLiteral("image %1, %2").arg(image).arg(QString::fromLatin1(imageRole(image)));
            // Image 3 takes layerNames[2]; images 0 and 1, and those past the end of the names,
            // get no name.
            if (image >= 2 && image <= layerNames.size()) {
                heading += QStringLiteral(" (\"%1\")").arg(qText(layerNames[image - 1]));
            }
            auto group = new QListWidgetItem(heading, list_);
            group->setFlags(Qt::ItemIsEnabled);
            QFont bold = group->font();
            bold.setBold(true);
            group->setFont(bold);
        }
        auto item = new QListWidgetItem(qText(f.message), list_);
        item->setIcon(severityIcon(f.severity, style()));
        item->setData(kFindingRole, int(i));
        item->setToolTip(QString::fromLatin1(severityName(f.severity)) + QStringLiteral(" (") +
                         QString::fromLatin1(kindId(f.kind)) + QStringLiteral(")"));
        // Headings take up rows too, so a row is not a finding's index: for images 2, 2, 3 the
        // third finding is in row 4 but at items_[2].
        items_.push_back(item);
    }
    connect(list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current) { showFinding(current); });

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(list_, 1);
}

int FindingsPanel::preferredHeight() const
{
    // Two lines of summary and about five of findings; the list scrolls for more.
    return fontMetrics().lineSpacing() * 9;
}

void FindingsPanel::chooseFinding(int index)
{
    if (index >= 0 && std::size_t(index) < items_.size()) {
        list_->setCurrentItem(items_[std::size_t(index)]);
    }
}

void FindingsPanel::showFinding(QListWidgetItem* item)
{
    // A heading, or no current item, removes the frame and leaves the layer as it is.
    if (item == nullptr || !item->data(kFindingRole).isValid()) {
        if (view_ != nullptr) {
            view_->setFrame(std::nullopt);
        }
        return;
    }
    const Finding& f = findings_[std::size_t(item->data(kFindingRole).toInt())];
    if (auto* settings = qobject_cast<CKestrelDlg*>(dialog_)) {
        settings->showTelevisionView(false);   // the finding is framed on its layer
    }
    const int layerItem = layerItemForImage(f.image);
    auto* combo = dialog_ != nullptr ? dialog_->findChild<QComboBox*>(QStringLiteral("layerSelector")) : nullptr;
    if (combo != nullptr && layerItem >= 0 && layerItem < combo->count() && combo->currentIndex() != layerItem) {
        // As if the user chose the layer: the dialog shows its controls and the preview mode.
        combo->setCurrentIndex(layerItem);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices by the user, so
        // handlers connected to it need this call.
        emit combo->activated(layerItem);
    }
    if (view_ != nullptr) {
        // A finding without a rectangle clears the frame left by the one before.
        view_->setFrame(f.hasRect ? std::optional<Rect16>(f.rect) : std::nullopt);
    }
}

FindingsPanel* attachFindingsPanel(const std::vector<Finding>& findings,
                                   const std::vector<std::string>& layerNames, CKestrelDlg& dialog)
{
    if (findings.empty()) {
        return nullptr;
    }
    auto* panel = new FindingsPanel(findings, layerNames, &dialog, dialog.view());
    dialog.setPanelBelowPreview(panel, panel->preferredHeight());
    return panel;
}

}  // namespace kestrel
