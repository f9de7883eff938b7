#pragma once
// A colour swatch: a filled rectangle with a one-pixel black outline. A click, or Space or
// Enter while it has the keyboard focus, opens the colour picker with the swatch's colour;
// every OK there sets the colour and signals colorPicked(). Screen readers meet it as a button
// named by its label and its colour in words ("Select colour, slot 2: red 0, green 160,
// blue 255"), whose press opens the picker.

#include <functional>
#include <optional>

#include <QColor>
#include <QWidget>

#include "analysis/menu_design.h"

namespace kestrel {

class CColorControl : public QWidget {
    Q_OBJECT
public:
    // Asks the user for a colour, starting from `initial`; nothing when the user cancels.
    using ColorChooser = std::function<std::optional<RgbTriple>(RgbTriple initial, QWidget* parent)>;

    explicit CColorControl(QWidget* parent = nullptr);
    ~CColorControl() override;

    // Shows the colour; the next paint uses it, and the accessible name says it.
    void setColor(const RgbTriple& color);
    void getColor(RgbTriple& color) const { color = color_; }
    RgbTriple color() const { return color_; }

    // What the swatch sets ("Select colour, slot 2"): the start of its accessible name.
    void setLabel(const QString& label);
    const QString& label() const { return label_; }

    // Opens the colour picker, as a click does.
    void pickColor();

    // Replaces the colour picker for every swatch (tests answer it without a modal dialog);
    // an empty chooser restores the system's picker.
    static void setColorChooser(ColorChooser chooser);

signals:
    // The user confirmed a colour in the picker; color() is that colour.
    void colorPicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void nameForScreenReaders();

    RgbTriple color_{255, 0, 0};   // pure red until a colour is set
    QString label_;
    bool pressedInside_ = false;
};

}  // namespace kestrel
