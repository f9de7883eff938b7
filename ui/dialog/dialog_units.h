#pragma once
// Dialog units: template positions measured in a quarter of the dialog font's average
// character width and an eighth of its height.

#include <QFont>
#include <QRect>

#include "resources/dialog_template.h"

namespace kestrel {

class DialogUnits {
public:
    // Base units of the font: the average width of the 52 Latin letters, rounded, and the
    // font's height.
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseX, int baseY);

    int baseX() const { return baseX_; }
    int baseY() const { return baseY_; }
    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    QRect toPixels(const DialogRect& rect) const;

private:
    int baseX_;
    int baseY_;
};

// The font a template asks for: its face and size, where an empty face or the logical shell
// face stands for the platform's default dialog font.
QFont templateFont(const DialogTemplate& dialogTemplate);

}  // namespace kestrel
