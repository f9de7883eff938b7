/*
 * Converts a dialog template's units to pixels and its font request to a QFont. The base units
 * come from a font's metrics or straight from the caller, and each coordinate is scaled and
 * rounded on its own.
 */
#include "ui/dialog/dialog_units.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>

namespace kestrel {

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDivRounded(int a, int b, int c)
{
    // The wide product cannot overflow. Division cuts toward zero, so half is subtracted below
    // zero: -3 * 6 / 4 is -4.5 and gives -5. c must be positive.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // 52 letters over 26 is twice the average, which is then halved with rounding: a width of 338
    // gives 13, then 7.
    baseX_ = std::max(1, (width / 26 + 1) / 2);
    baseY_ = std::max(1, metrics.height());
}

DialogUnits::DialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}

int DialogUnits::toPixelsX(int units) const { return mulDivRounded(units, baseX_, 4); }
int DialogUnits::toPixelsY(int units) const { return mulDivRounded(units, baseY_, 8); }

QRect DialogUnits::toPixels(const DialogRect& rect) const
{
    return {toPixelsX(rect.x), toPixelsY(rect.y), toPixelsX(rect.width), toPixelsY(rect.height)};
}

QFont templateFont(const DialogTemplate& dialogTemplate)
{
    QFont font = QApplication::font("QDialog");
    const bool platformFace =
        dialogTemplate.fontFace.empty() || dialogTemplate.fontFace == "MS Shell Dlg";
    if (!platformFace) {
        font.setFamily(QString::fromUtf8(dialogTemplate.fontFace.data(),
                                         static_cast<qsizetype>(dialogTemplate.fontFace.size())));
    }
    // Without a positive size the platform font keeps its own.
    if (dialogTemplate.pointSize > 0) {
        font.setPointSize(dialogTemplate.pointSize);
    }
    return font;
}

}  // namespace kestrel
