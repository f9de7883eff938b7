#pragma once
// Where the settings dialog puts its preview and its controls on a given screen.
//
// The preview shows the 720 x 480 design at a whole number of device pixels per design pixel:
// the number nearest to the screen's device pixel ratio, halves up (one design pixel to one
// logical pixel on an ordinary screen, two device pixels on a double-density one and at 150 %).
// The
// template's controls keep their sizes and their distances to the preview: they move right or
// left by as much as the preview is wider or narrower than the template's placeholder, and the
// push buttons move down with the preview's bottom edge (the television view's, where that is
// larger). Only where the screen has no room for
// that does the preview get a smaller whole number, and below one device pixel per design
// pixel any size that fits (the view then resamples by area); where even that is not enough
// the bottom margin shrinks to the top margin, and what still does not fit is scrolled.

#include <QSize>

#include "analysis/design_frame.h"
#include "resources/dialog_template.h"
#include "ui/dialog/dialog_units.h"

namespace kestrel {

struct SettingsLayout {
    QSize preview;          // logical pixels, at the client origin
    // The television view, at the client origin too: its picture at the preview's scale and
    // the focus margin around it.
    QSize television;
    // The room both take, the larger of the two: the controls stand right of it and the push
    // buttons move down with its bottom edge.
    QSize area;
    int controlShiftX = 0;  // added to the x of every control the template places
    int buttonShiftY = 0;   // added to the y of the push buttons
    QSize content;          // the client area that holds everything, logical pixels
    // True when the content does not fit the room and the dialog scrolls.
    bool scrolls = false;
};

// The preview's size in logical pixels at `scale` device pixels per design pixel on a screen
// with the device pixel ratio `ratio`, for a design of `frame` pixels.
QSize previewSizeAt(double scale, double ratio, QSize frame = QSize(kDesignWidth, kDesignHeight));

// The settings dialog's layout for template `t` converted with `units`, whose control
// `placeholderId` stands for the preview, on a screen with the device pixel ratio `ratio` that
// leaves `room` logical pixels for the dialog's client area. Where the content has to scroll,
// a scroll bar takes `scrollBarExtent` pixels of the room's width. `belowPreview` pixels under
// the preview are kept free for what the dialog shows there (its switches, the findings). The
// preview shows a design of `frame` pixels; the television view shows it as a picture of
// `television` pixels (a 16:9 design at its display shape, 854 x 480; empty: the frame's size)
// at the same scale, with `televisionMargin` logical pixels around it.
SettingsLayout layoutSettingsDialog(const DialogTemplate& t, const DialogUnits& units,
                                    int placeholderId, double ratio, QSize room,
                                    int scrollBarExtent = 0, int belowPreview = 0,
                                    QSize frame = QSize(kDesignWidth, kDesignHeight),
                                    QSize television = QSize(), int televisionMargin = 0);

}  // namespace kestrel
