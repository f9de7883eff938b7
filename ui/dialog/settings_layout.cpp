#include "ui/dialog/settings_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/preview/preview_renderer.h"

namespace kestrel {

namespace {

// The smallest preview, in device pixels per design pixel: below it the dialog scrolls rather
// than show a picture too small to work with.
constexpr double kSmallestScale = 0.5;

bool isPushButton(const ControlTemplate& c)
{
    return c.kind == ControlKind::DefaultButton || c.kind == ControlKind::Button;
}

// What the layout needs of the template, in pixels.
struct TemplateMetrics {
    QSize dialog;
    QSize placeholder;
    int margin = 0;   // the template's top margin: no control starts higher
    const DialogTemplate* t = nullptr;
    const DialogUnits* units = nullptr;
    int placeholderId = kNoControlId;
    int belowPreview = 0;
    QSize frame;
    QSize television;   // the television view's picture, in the frame's pixels
    int televisionMargin = 0;
};

SettingsLayout layoutWithPreview(const TemplateMetrics& m, QSize preview)
{
    SettingsLayout layout;
    layout.preview = preview;
    // The television view's picture at the preview's scale, its margin around it.
    const auto scaled = [](int length, int part, int whole) {
        return whole > 0 ? static_cast<int>(std::lround(double(length) * part / whole)) : part;
    };
    layout.television = QSize(scaled(m.television.width(), preview.width(), m.frame.width()),
                              scaled(m.television.height(), preview.height(), m.frame.height())) +
                        QSize(2 * m.televisionMargin, 2 * m.televisionMargin);
    layout.area = preview.expandedTo(layout.television);
    layout.controlShiftX = layout.area.width() - m.placeholder.width();
    layout.buttonShiftY = std::max(0, layout.area.height() - m.placeholder.height());
    layout.content = {m.dialog.width() + layout.controlShiftX,
                      std::max(m.dialog.height() + layout.buttonShiftY,
                               layout.area.height() + m.belowPreview + m.margin)};
    return layout;
}

// The height with the bottom margin cut to the top margin. Combo boxes do not count: their
// template height is the height with the list dropped down.
int compactHeight(const TemplateMetrics& m, const SettingsLayout& layout)
{
    int lowest = layout.area.height() + m.belowPreview;
    for (const ControlTemplate& c : m.t->controls) {
        if (c.id == m.placeholderId || c.kind == ControlKind::ComboBox) {
            continue;
        }
        const QRect r = m.units->toPixels(c.rect);
        lowest = std::max(lowest, r.y() + r.height() + (isPushButton(c) ? layout.buttonShiftY : 0));
    }
    return lowest + m.margin;
}

// The layout with this preview when it fits the room, with the compact height when only that
// fits.
bool fitLayout(const TemplateMetrics& m, QSize preview, QSize room, SettingsLayout& out)
{
    SettingsLayout layout = layoutWithPreview(m, preview);
    if (layout.content.width() > room.width()) {
        return false;
    }
    if (layout.content.height() > room.height()) {
        const int compact = compactHeight(m, layout);
        if (compact > room.height()) {
            return false;
        }
        layout.content.setHeight(compact);
    }
    out = layout;
    return true;
}

}  // namespace

QSize previewSizeAt(double scale, double ratio, QSize frame)
{
    const double r = ratio > 0 ? ratio : 1.0;
    return {static_cast<int>(std::lround(frame.width() * scale / r)),
            static_cast<int>(std::lround(frame.height() * scale / r))};
}

SettingsLayout layoutSettingsDialog(const DialogTemplate& t, const DialogUnits& units,
                                    int placeholderId, double ratio, QSize room, int scrollBarExtent,
                                    int belowPreview, QSize frame, QSize television, int televisionMargin)
{
    TemplateMetrics m;
    m.belowPreview = std::max(0, belowPreview);
    m.frame = frame;
    m.television = television.isEmpty() ? frame : television;
    m.televisionMargin = std::max(0, televisionMargin);
    m.t = &t;
    m.units = &units;
    m.placeholderId = placeholderId;
    m.dialog = units.toPixels(t.rect).size();
    if (const ControlTemplate* placeholder = t.control(placeholderId)) {
        m.placeholder = units.toPixels(placeholder->rect).size();
    }
    m.margin = m.dialog.height();
    for (const ControlTemplate& c : t.controls) {
        m.margin = std::min(m.margin, units.toPixelsY(c.rect.y));
    }

    // The candidates, largest first: whole numbers of device pixels per design pixel from the
    // one nearest to the ratio (halves up: 1.5 gives 2, so that the preview is not shown
    // smaller than one logical pixel per design pixel where there is room), then fewer device
    // pixels than design pixels, any size of the frame's shape down to the smallest.
    std::vector<QSize> previews;
    const int largest = std::max(1, static_cast<int>(std::floor((ratio > 0 ? ratio : 1.0) + 0.5)));
    for (int scale = largest; scale >= 1; --scale) {
        previews.push_back(previewSizeAt(scale, ratio, frame));
    }
    const QSize full = previewSizeAt(1, ratio, frame);
    const QSize smallest = previewSizeAt(kSmallestScale, ratio, frame);
    for (int w = full.width() - 1; w >= smallest.width(); --w) {
        previews.emplace_back(w, static_cast<int>(std::lround(double(w) * full.height() / full.width())));
    }

    SettingsLayout layout;
    for (const QSize preview : previews) {
        if (fitLayout(m, preview, room, layout)) {
            return layout;
        }
    }
    // Nothing fits: the largest preview that leaves the width to the controls and a vertical
    // scroll bar, and the rest is scrolled.
    QSize preview = previews.back();
    for (const QSize candidate : previews) {
        if (layoutWithPreview(m, candidate).content.width() <= room.width() - scrollBarExtent) {
            preview = candidate;
            break;
        }
    }
    layout = layoutWithPreview(m, preview);
    if (layout.content.height() > room.height()) {
        layout.content.setHeight(compactHeight(m, layout));
    }
    layout.scrolls = true;
    return layout;
}

}  // namespace kestrel
