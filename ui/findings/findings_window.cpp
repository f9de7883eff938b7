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

// The severity as the text says it: "Error", "Warning", "Note".
QString severityWord(Severity severity)
{
    QString word = QString::fromLatin1(severityName(severity));
    word[0] = word[0].toUpper();
    return word;
}

bool aboutSafeAreas(FindingKind kind)
{
    return kind == FindingKind::OutsideTitleSafe || kind == FindingKind::OutsideActionSafe;
}

// Headings hold no finding: the arrow, page and Home/End keys go past them to the next finding
// that way, and stay where they are when there is none.
class FindingsList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex to = QListWidget::moveCursor(action, modifiers);
        if (!to.isValid() || isFinding(to)) {
            return to;
        }
        // A heading: the nearest finding the way the key moves, else the nearest the other way
        // (Up on the first finding stays there, Home goes to the first finding).
        const bool up = action == MoveUp || action == MovePrevious || action == MovePageUp;
        for (const int step : {up ? -1 : 1, up ? 1 : -1}) {
            for (int row = to.row() + step; row >= 0 && row < count(); row += step) {
                const QModelIndex index = model()->index(row, 0);
                if (isFinding(index)) {
                    return index;
                }
            }
        }
        return currentIndex();
    }

private:
    static bool isFinding(const QModelIndex& index) { return index.data(kFindingRole).isValid(); }
};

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
    : QWidget(dialog), findings_(findings), dialog_(dialog), view_(view), list_(new FindingsList(this))
{
    setObjectName(QStringLiteral("findingsPanel"));

    int counts[3] = {0, 0, 0};
    for (const Finding& f : findings_) {
        ++counts[int(f.severity)];
    }
    auto label = new QLabel(
        QStringLiteral("Design chec&k: %1 error(s), %2 warning(s), %3 note(s). Choose one to see it in the preview.")
            .arg(counts[int(Severity::Error)])
            .arg(counts[int(Severity::Warning)])
            .arg(counts[int(Severity::Note)]),
        this);
    label->setWordWrap(true);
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
        if (i == 0 || f.image != image) {
            image = f.image;
            QString heading = QStringLiteral("image %1, %2").arg(image).arg(QString::fromLatin1(imageRole(image)));
            if (image >= 2 && image <= layerNames.size()) {
                heading += QStringLiteral(" (\"%1\")").arg(qText(layerNames[image - 1]));
            }
            auto group = new QListWidgetItem(heading, list_);
            group->setFlags(Qt::ItemIsEnabled);
            QFont bold = group->font();
            bold.setBold(true);
            group->setFont(bold);
        }
        // The severity in words as well as in the icon, for a screen reader and at a glance.
        auto item = new QListWidgetItem(severityWord(f.severity) + QStringLiteral(": ") + qText(f.message), list_);
        item->setIcon(severityIcon(f.severity, style()));
        item->setData(kFindingRole, int(i));
        item->setToolTip(QString::fromLatin1(severityName(f.severity)) + QStringLiteral(" (") +
                         QString::fromLatin1(kindId(f.kind)) + QStringLiteral(")"));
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
    if (QListWidgetItem* item = itemOfFinding(index)) {
        list_->setCurrentItem(item);
    }
}

QListWidgetItem* FindingsPanel::itemOfFinding(int index) const
{
    return index >= 0 && std::size_t(index) < items_.size() ? items_[std::size_t(index)] : nullptr;
}

void FindingsPanel::showFinding(QListWidgetItem* item)
{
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
        emit combo->activated(layerItem);
    }
    if (view_ != nullptr) {
        // A finding about the safe areas shows them while it is chosen.
        view_->setFrame(f.hasRect ? std::optional<Rect16>(f.rect) : std::nullopt, aboutSafeAreas(f.kind));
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
