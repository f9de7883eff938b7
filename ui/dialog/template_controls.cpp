/*
 * Builds a Qt widget for each control of a dialog template, at the template's rectangle converted
 * to pixels, and registers it for later lookup. build() has to run first: the lookups return null
 * for an id that is not registered, and the typed ones also for a widget of another class.
 */
#include "ui/dialog/template_controls.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "ui/dialog/choice_list.h"

namespace kestrel {

namespace {

QString text(std::string_view utf8)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Qt::Alignment alignment(TextAlign align)
{
    switch (align) {
    case TextAlign::Right: return Qt::AlignRight | Qt::AlignTop;
    case TextAlign::Center: return Qt::AlignHCenter | Qt::AlignTop;
    case TextAlign::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

QWidget* makeCombo(QWidget* owner, const ControlTemplate& c, const QRect& rect)
{
    auto* combo = new ChoiceList(owner);
    combo->setEditable(false);
    for (const std::string& item : c.items) {
        combo->addItem(text(item));
    }
    // Adding the first item to an empty combo box selects it; this returns the list to showing no
    // choice.
    combo->setCurrentIndex(-1);
    // The template's height is the height with the list dropped down.
    const int closedHeight = combo->sizeHint().height();
    // The rows that fit below the closed box: a template height of 100, a closed height of 24 and
    // rows of 19 pixels give 76 / 19 = 4. Both max calls guard small values, so there is at least
    // one row and no division by zero.
    const int itemHeight = std::max(1, combo->fontMetrics().height() + 4);
    combo->setMaxVisibleItems(std::max(1, (rect.height() - closedHeight) / itemHeight));
    combo->setGeometry(rect.x(), rect.y(), rect.width(), closedHeight);
    return combo;
}

}  // namespace

void TemplateControls::build(QWidget* owner, const DialogTemplate& dialogTemplate,
                             const DialogUnits& units, const QIcon& icon)
{
    for (const ControlTemplate& c : dialogTemplate.controls) {
        const QRect rect = units.toPixels(c.rect);
        QWidget* w = nullptr;
        switch (c.kind) {
        case ControlKind::DefaultButton:
        case ControlKind::Button: {
            auto* button = new QPushButton(text(c.text), owner);
            button->setDefault(c.kind == ControlKind::DefaultButton);
            // Push buttons in a QDialog are auto-default unless told otherwise, and the focused
            // one would then take Enter from the template's default button.
            button->setAutoDefault(false);
            button->setGeometry(rect);
            w = button;
            break;
        }
        case ControlKind::ComboBox:
            w = makeCombo(owner, c, rect);
            break;
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(text(c.text), owner);
            box->setGeometry(rect);
            w = box;
            break;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(owner);
            // Keeps QLabel from reading markup in a template text as rich text.
            label->setTextFormat(Qt::PlainText);
            label->setText(text(c.text));
            label->setAlignment(alignment(c.align));
            label->setGeometry(rect);
            w = label;
            break;
        }
        case ControlKind::Icon: {
            // An icon control takes the icon's own size, whatever the template says.
            auto* label = new QLabel(owner);
            const QSize size(32, 32);
            label->setPixmap(icon.pixmap(size));
            label->setGeometry(QRect(rect.topLeft(), size));
            w = label;
            break;
        }
        }
        w->setObjectName(text(c.name));
        w->setVisible(c.visible);
        // Takes the address of the template's entry, so the template must outlive the use of this
        // list. Controls without an id are reachable only here.
        all_.emplace_back(&c, w);
        if (c.id != kNoControlId) {
            // emplace does not overwrite: where two controls share an id, lookups find the first.
            byId_.emplace(c.id, w);
        }
    }
}

QWidget* TemplateControls::widget(int controlId) const
{
    const auto it = byId_.find(controlId);
    return it == byId_.end() ? nullptr : it->second;
}

QComboBox* TemplateControls::combo(int controlId) const
{
    return qobject_cast<QComboBox*>(widget(controlId));
}

QLabel* TemplateControls::label(int controlId) const
{
    return qobject_cast<QLabel*>(widget(controlId));
}

}  // namespace kestrel
