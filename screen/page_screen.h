#pragma once
// A menu page as a television shows it: the menu frame (what the video shows), the
// subpicture's slot map and its three state pictures, and the blend of these on a screen.
// `kestrel dvd` writes its kit and screens with these, and the settings dialog's television
// view draws with the same code.

#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/menu_design.h"

namespace kestrel::screen {

// The pictures of one page, as generate writes them.
struct PagePictures {
    QImage background;                               // "DSC_BG.bmp", 720 x 480
    QImage subpicture;                               // "DSC_SP.bmp", 720 x 480
    std::array<QImage, kButtonCount> artwork;        // per button with a rectangle
    std::array<QImage, kButtonCount> mask;
    std::array<QImage, kButtonMain> thumbnailMask;   // per thumbnail, the fitted size
};

// The strings drawn into a page's text areas, by ButtonId (kButtonMain: the main text area),
// in Latin-1; empty: nothing drawn.
using PageTexts = std::array<std::string, kButtonCount>;

// A text wider or taller than its area: the measured size, the size it was drawn at and the
// area's size.
struct TextOverflow {
    ButtonId id = kNoButton;   // kButtonMain: the main text
    int width = 0;
    int height = 0;
    int size = 0;
    int areaWidth = 0;
    int areaHeight = 0;
};

// The menu frame: the background, every button's artwork where its mask is white, each
// thumbnail's picture (scaled to the fitted rectangle) where the thumbnail mask is white, and
// the texts. `thumbnails` holds a picture per button (null: the background shows). Texts are
// drawn with the record's size, colour and alignment, vertically centred in their area and
// cut at its edges; `overflows` gets each text wider or taller than its area, in ButtonId order.
QImage composeMenuFrame(const MenuDesign& design, const PagePictures& pictures,
                        const std::array<QImage, kButtonMain>& thumbnails, const PageTexts& texts,
                        std::vector<TextOverflow>& overflows);
// The last step of composeMenuFrame: draws `texts` into `frame` (an RGB32 picture of the
// design's frame) with the record's text settings.
void drawPageTexts(QImage& frame, const MenuDesign& design, const PageTexts& texts,
                   std::vector<TextOverflow>& overflows);

// The slot (0 .. 3) of every subpicture pixel, found by the slot colours ("orgcolor").
struct SlotMap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;            // row by row
    long foldedPixels = 0;                       // pixels of no slot colour, given the nearest slot
    std::vector<std::uint32_t> foldedColors;     // 0x00RRGGBB of those, in the order met (at most 8)
    int foldedColorCount = 0;                    // how many different ones there were

    std::uint8_t at(int x, int y) const { return values[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// A pixel whose colour is no slot's takes the nearest slot colour (least squared distance in
// red, green and blue; the lower slot on a tie); equal slot colours resolve to the first slot.
SlotMap mapSlots(const QImage& subpicture, const std::array<RgbTriple, 4>& slotColors);

// The picture of one state: state 1 Normal, 2 Select, 3 Active. Each pixel has its slot's
// colour in that state with alpha 17 x contrast (0 transparent, 255 opaque): an 8-bit picture
// whose pixel values are the slots and whose colour table holds the four colours.
QImage statePicture(const SlotMap& slotMap, const MenuDesign& design, int state);

// A fully transparent picture of the frame's size.
QImage transparentPicture(int width = kDesignWidth, int height = kDesignHeight);

// Slots found in the last column or row of a highlight (inclusive rectangle) and nowhere else
// inside it. spumux takes a button's colours from the pixels before its x1 and y1 only, so
// such pixels may show another slot's highlight colour on the disc.
std::vector<int> edgeOnlySlots(const SlotMap& slotMap, const Rect16& rect);

// `under` with `over` blended on top: each pixel moves toward over's colour by over's alpha.
// Only pixels inside `region` (inclusive) are blended when it is given.
QImage blendOver(const QImage& under, const QImage& over);
void blendOverInside(QImage& under, const QImage& over, const Rect16& region);

// The page on a screen: the frame with the Normal picture over it everywhere, except inside
// `highlight` (inclusive), where `state` (null: Normal) shows instead.
QImage screenPicture(const QImage& frame, const QImage& normal, const QImage& state,
                     const Rect16& highlight);

// The letterbox view of a 16:9 page, as a 4:3 set shows it: rows scaled to three quarters of
// the height and centred (y' = 3y/4 + height/8). A picture's row y' shows its row
// floor(4 (y' - height/8) / 3): three rows in four are kept, none blended, so that a
// subpicture keeps its slots. The rows above and below take pixel value 0 (an 8-bit picture's
// first slot) or black.
QImage letterboxRows(const QImage& picture);
// The menu video as a 4:3 set shows it letterboxed: scaled smoothly to three quarters of the
// height, centred between black bars (the player's scaling, unlike letterboxRows).
QImage letterboxFrame(const QImage& frame);
// The rows of a highlight (inclusive) in the letterbox view: exactly the rows of
// letterboxRows that come from the rectangle's rows. Columns stay.
Rect16 letterboxRect(const Rect16& rect, int frameHeight);
// A screen picture at its display shape with square pixels: a 16:9 frame of height h is
// (16 h / 9, rounded to even) x h wide (854 x 480, 1024 x 576), a letterbox view 4 h / 3 x h
// (640 x 480, 768 x 576). Smooth scaling; only the width changes.
QImage displayShape(const QImage& screen, bool wide);
// The size displayShape gives a screen of `height` rows.
QSize displayShapeSize(int height, bool wide);

}  // namespace kestrel::screen
