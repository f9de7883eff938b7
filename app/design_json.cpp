/*
 * Turns an analysed MenuDesign into one JSON object without changing the design. designToJson
 * fills it field by field and leaves the shapes that recur, such as rectangles, colours, number
 * lists and region maps, to small helpers. Region rectangles, labels and navigation links have one
 * entry for each button id, so the same index means the same button in all of them.
 */
#include "app/design_json.h"

#include "analysis/scanners.h"

namespace kestrel {

namespace {

QJsonObject regionsToJson(const ButtonRegionMap& map)
{
    QJsonArray rects;
    QJsonArray labels;
    // Goes through every id without skipping empty regions, which keeps rects and labels in step.
    for (int id = 0; id < kButtonCount; ++id) {
        rects.append(rectToJson(map.rects[id]));
        const ButtonLabel& label = map.labels[id];
        // The length ends at the first zero or at the end of the array, so a label that fills its
        // array without a terminator is still read within bounds.
        labels.append(QString::fromLatin1(label.data(), qsizetype(qstrnlen(label.data(), label.size()))));
    }
    return QJsonObject{{QStringLiteral("rects"), rects}, {QStringLiteral("labels"), labels}};
}

template <typename T, std::size_t N>
QJsonArray numbersToJson(const std::array<T, N>& values)
{
    QJsonArray out;
    for (const T& v : values) {
        // The cast makes small integer and enum types come out as plain JSON numbers; the values
        // must fit an int.
        out.append(int(v));
    }
    return out;
}

}  // namespace

QJsonObject rectToJson(const Rect16& rect)
{
    // QJsonObject sorts its keys, so the order written here does not show in the output.
    return QJsonObject{{QStringLiteral("top"), rect.top},
                       {QStringLiteral("left"), rect.left},
                       {QStringLiteral("bottom"), rect.bottom},
                       {QStringLiteral("right"), rect.right}};
}

QJsonArray colorToJson(const RgbTriple& color)
{
    // Readers go by position: red, green, blue.
    return QJsonArray{int(color.red), int(color.green), int(color.blue)};
}

QJsonObject designToJson(const MenuDesign& design)
{
    QJsonObject out;
    out.insert(QStringLiteral("subpictureColorCount"), int(design.subpictureColorCount));
    QJsonArray subpictureColors;
    for (const RgbTriple& c : design.subpictureColors) {
        subpictureColors.append(colorToJson(c));
    }
    out.insert(QStringLiteral("subpictureColors"), subpictureColors);

    QJsonArray stateColors;
    // Nested lists: the outer index is the state, the inner one the colour slot. stateContrast
    // below is nested the same way.
    for (const auto& state : design.stateColors) {
        QJsonArray slotColors;
        for (const RgbTriple& c : state) {
            slotColors.append(colorToJson(c));
        }
        stateColors.append(slotColors);
    }
    out.insert(QStringLiteral("stateColors"), stateColors);
    QJsonArray stateContrast;
    for (const auto& state : design.stateContrast) {
        stateContrast.append(numbersToJson(state));
    }
    out.insert(QStringLiteral("stateContrast"), stateContrast);

    out.insert(QStringLiteral("buttonRegions"), regionsToJson(design.buttonRegions));
    out.insert(QStringLiteral("thumbnailRegions"), regionsToJson(design.thumbnailRegions));
    out.insert(QStringLiteral("actionRegions"), regionsToJson(design.actionRegions));

    QJsonArray navLinks;
    for (int id = 0; id < kButtonCount; ++id) {
        // A button without a rectangle gets null in place of links, so that later entries keep
        // their index: if button 2 is empty, entry 2 is null and entry 3 still belongs to button
        // 3.
        if (rectIsEmpty(design.buttonRegions.rects[id])) {
            navLinks.append(QJsonValue(QJsonValue::Null));
            continue;
        }
        const NavLinks& l = design.navLinks[id];
        navLinks.append(QJsonObject{{QStringLiteral("up"), int(l.up)},
                                    {QStringLiteral("left"), int(l.left)},
                                    {QStringLiteral("down"), int(l.down)},
                                    {QStringLiteral("right"), int(l.right)}});
    }
    out.insert(QStringLiteral("navLinks"), navLinks);
    out.insert(QStringLiteral("autoAction"), numbersToJson(design.autoAction));
    out.insert(QStringLiteral("buttonFontSize"), numbersToJson(design.buttonFontSize));
    QJsonArray buttonTextColor;
    for (const RgbTriple& c : design.buttonTextColor) {
        buttonTextColor.append(colorToJson(c));
    }
    out.insert(QStringLiteral("buttonTextColor"), buttonTextColor);
    out.insert(QStringLiteral("buttonTextAlign"), numbersToJson(design.buttonTextAlign));
    out.insert(QStringLiteral("mainFontSize"), int(design.mainFontSize));
    out.insert(QStringLiteral("mainTextColor"), colorToJson(design.mainTextColor));
    out.insert(QStringLiteral("mainTextAlign"), int(design.mainTextAlign));
    out.insert(QStringLiteral("standard"), QLatin1String(standardName(design.frame.standard)));
    out.insert(QStringLiteral("aspect"), QLatin1String(aspectName(design.frame.aspect)));
    // The rate stays a fraction, because one such as 30000/1001 has no exact decimal form.
    out.insert(QStringLiteral("frame"),
               QJsonObject{{QStringLiteral("width"), design.frame.width},
                           {QStringLiteral("height"), design.frame.height},
                           {QStringLiteral("frameRate"),
                            QJsonObject{{QStringLiteral("numerator"), design.frame.rate.numerator},
                                        {QStringLiteral("denominator"), design.frame.rate.denominator}}}});
    return out;
}

}  // namespace kestrel
