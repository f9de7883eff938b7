#include "ui/dialog/color_control.h"

#include <QAccessibleWidget>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kestrel {

namespace {

std::optional<RgbTriple> askSystemPicker(RgbTriple initial, QWidget* parent)
{
    // The picker's custom colours belong to the process, so every swatch offers the same ones.
    const QColor chosen = QColorDialog::getColor(QColor(initial.red, initial.green, initial.blue),
                                                 parent);
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return RgbTriple{std::uint8_t(chosen.red()), std::uint8_t(chosen.green()),
                     std::uint8_t(chosen.blue())};
}

CColorControl::ColorChooser& colorChooser()
{
    static CColorControl::ColorChooser chooser = askSystemPicker;
    return chooser;
}

// A swatch as a screen reader meets it: a button whose press opens the picker.
class SwatchAccessible : public QAccessibleWidget {
public:
    explicit SwatchAccessible(CColorControl* swatch) : QAccessibleWidget(swatch, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            static_cast<CColorControl*>(widget())->pickColor();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

QAccessibleInterface* swatchAccessible(const QString& /*key*/, QObject* object)
{
    auto* swatch = qobject_cast<CColorControl*>(object);
    return swatch != nullptr ? new SwatchAccessible(swatch) : nullptr;
}

}  // namespace

CColorControl::CColorControl(QWidget* parent) : QWidget(parent)
{
    // Before anything that tells screen readers of a change: that makes the swatch's interface.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(swatchAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Reached with Tab and clicks; Space or Enter opens the picker.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(QStringLiteral("Space or Enter opens the colour picker"));
    nameForScreenReaders();
}

CColorControl::~CColorControl() = default;

void CColorControl::setColor(const RgbTriple& color)
{
    color_ = color;
    nameForScreenReaders();
    update();
}

void CColorControl::setLabel(const QString& label)
{
    label_ = label;
    nameForScreenReaders();
}

void CColorControl::nameForScreenReaders()
{
    const QString colour = QStringLiteral("red %1, green %2, blue %3")
                               .arg(color_.red)
                               .arg(color_.green)
                               .arg(color_.blue);
    // Setting the name tells an active screen reader that it changed.
    setAccessibleName(label_.isEmpty() ? colour : label_ + QStringLiteral(": ") + colour);
}

void CColorControl::setColorChooser(ColorChooser chooser)
{
    colorChooser() = chooser ? std::move(chooser) : ColorChooser(askSystemPicker);
}

void CColorControl::paintEvent(QPaintEvent*)
{
    // Filled rectangles on whole logical pixels: the outline stays one logical pixel wide and
    // sharp at any device pixel ratio (a pen's line would be one device pixel and shifted).
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), QColor(color_.red, color_.green, color_.blue));
    if (hasFocus()) {
        // The focus: a black and white ring inside the outline, seen on any colour.
        painter.fillRect(rect().adjusted(1, 1, -1, -1), Qt::white);
        painter.fillRect(rect().adjusted(2, 2, -2, -2), Qt::black);
        painter.fillRect(rect().adjusted(3, 3, -3, -3), QColor(color_.red, color_.green, color_.blue));
    }
}

void CColorControl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat()) {
            pickColor();
        }
        event->accept();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void CColorControl::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void CColorControl::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void CColorControl::mousePressEvent(QMouseEvent* event)
{
    pressedInside_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void CColorControl::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is a press and a release of the left button, both inside the swatch.
    const bool click = event->button() == Qt::LeftButton && pressedInside_ &&
                       rect().contains(event->position().toPoint());
    pressedInside_ = false;
    QWidget::mouseReleaseEvent(event);
    if (click) {
        pickColor();
    }
}

void CColorControl::pickColor()
{
    const std::optional<RgbTriple> chosen = colorChooser()(color_, window());
    if (!chosen) {
        return;
    }
    color_ = *chosen;
    nameForScreenReaders();
    update();
    emit colorPicked();
}

}  // namespace kestrel
