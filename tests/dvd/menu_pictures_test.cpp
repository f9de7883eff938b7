#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "dvd/menu_pictures.h"

namespace kestrel::dvd {
namespace {

QImage solid(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

MenuDesign noRegions()
{
    MenuDesign d;
    d.buttonRegions.rects.fill(Rect16{-1, -1, -1, -1});
    d.thumbnailRegions.rects.fill(Rect16{-1, -1, -1, -1});
    d.actionRegions.rects.fill(Rect16{-1, -1, -1, -1});
    return d;
}

// Inclusive left, top, right, bottom.
Rect16 area(int left, int top, int right, int bottom)
{
    return Rect16{std::int16_t(top), std::int16_t(left), std::int16_t(bottom), std::int16_t(right)};
}

const std::array<RgbTriple, 4> kSlots = {RgbTriple{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 0, 255}};

TEST(SlotMap, ExactColoursAndTheNearestSlotForAnyOther)
{
    QImage sub = solid(720, 480, qRgb(255, 255, 255));
    sub.setPixel(1, 0, qRgb(0, 0, 0));
    sub.setPixel(2, 0, qRgb(255, 0, 0));
    sub.setPixel(3, 0, qRgb(0, 0, 255));
    sub.setPixel(4, 0, qRgb(250, 10, 10));     // red, nearly
    sub.setPixel(5, 0, qRgb(128, 128, 128));   // nearer white than black
    sub.setPixel(6, 0, qRgb(0, 0, 128));       // as far from black as from blue (128 vs 127): blue
    sub.setPixel(7, 0, qRgb(250, 10, 10));     // the same stray colour again
    const SlotMap map = mapSlots(sub, kSlots);
    const int expected[] = {0, 1, 2, 3, 2, 0, 3, 2, 0};
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(map.at(x, 0), expected[x]) << "x " << x;
    }
    EXPECT_EQ(map.foldedPixels, 4);
    EXPECT_EQ(map.foldedColorCount, 3);
    EXPECT_EQ(map.foldedColors, (std::vector<std::uint32_t>{0xFA0A0A, 0x808080, 0x000080}));

    // Equal slot colours (a census of two colours repeats the first): the first slot wins;
    // a tie between two different slots goes to the lower one.
    const std::array<RgbTriple, 4> repeated = {RgbTriple{0, 0, 0}, {0, 0, 200}, {0, 0, 0}, {0, 0, 0}};
    QImage two = solid(720, 480, qRgb(0, 0, 0));
    two.setPixel(0, 1, qRgb(0, 0, 100));
    const SlotMap folded = mapSlots(two, repeated);
    EXPECT_EQ(folded.at(0, 0), 0);
    EXPECT_EQ(folded.at(0, 1), 0);
}

TEST(StatePictures, SlotColourWithAlpha17TimesContrast)
{
    MenuDesign d = noRegions();
    d.stateColors[2] = {RgbTriple{1, 2, 3}, {0, 0, 0}, {255, 255, 0}, {0, 255, 255}};
    d.stateContrast[1] = {0, 15, 8, 1};
    QImage sub = solid(720, 480, qRgb(255, 255, 255));
    sub.setPixel(1, 0, qRgb(0, 0, 0));
    sub.setPixel(2, 0, qRgb(255, 0, 0));
    sub.setPixel(3, 0, qRgb(0, 0, 255));
    const QImage select = statePicture(mapSlots(sub, kSlots), d, 2);
    ASSERT_EQ(select.size(), QSize(720, 480));
    EXPECT_EQ(select.pixel(0, 0), qRgba(1, 2, 3, 0));
    EXPECT_EQ(select.pixel(1, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(select.pixel(2, 0), qRgba(255, 255, 0, 136));
    EXPECT_EQ(select.pixel(3, 0), qRgba(0, 255, 255, 17));
}

TEST(MenuFrame, ArtworkAndThumbnailsShowWhereTheirMasksAreWhite)
{
    MenuDesign d = noRegions();
    d.buttonRegions.rects[0] = area(100, 50, 139, 69);      // the crops are 39 x 19
    d.thumbnailRegions.rects[0] = Rect16{400, -10, 440, 50};  // fitted, reaching past the left edge
    PagePictures pictures;
    pictures.background = solid(720, 480, qRgb(10, 20, 30));
    pictures.subpicture = solid(720, 480, qRgb(255, 255, 255));
    QImage mask = solid(39, 19, qRgb(0, 0, 0));
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 20; ++x) {
            mask.setPixel(x, y, qRgb(255, 255, 255));
        }
        mask.setPixel(20, y, qRgb(128, 128, 128));   // luminance 128: shows
        mask.setPixel(21, y, qRgb(127, 127, 127));   // 127: does not
    }
    pictures.artwork[0] = solid(39, 19, qRgb(200, 200, 200));
    pictures.mask[0] = mask;
    QImage thumbMask = solid(60, 40, qRgb(255, 255, 255));
    thumbMask.setPixel(15, 5, qRgb(0, 0, 0));
    pictures.thumbnailMask[0] = thumbMask;
    std::array<QImage, kButtonMain> thumbnails;
    thumbnails[0] = solid(720, 480, qRgb(200, 0, 0));

    Problems problems;
    const QImage frame = composeMenuFrame(d, pictures, thumbnails, PageTexts{}, 1, problems);
    EXPECT_TRUE(problems.empty());
    const QRgb art = qRgb(200, 200, 200);
    const QRgb ground = qRgb(10, 20, 30);
    EXPECT_EQ(frame.pixel(100, 50), art);
    EXPECT_EQ(frame.pixel(120, 68), art);      // the mask's gray 128
    EXPECT_EQ(frame.pixel(121, 60), ground);   // gray 127
    EXPECT_EQ(frame.pixel(130, 60), ground);   // black
    EXPECT_EQ(frame.pixel(100, 69), ground);   // the crop ends before the area's last row
    EXPECT_EQ(frame.pixel(139, 50), ground);   // and column
    EXPECT_EQ(frame.pixel(0, 400), qRgb(200, 0, 0));
    EXPECT_EQ(frame.pixel(49, 439), qRgb(200, 0, 0));
    EXPECT_EQ(frame.pixel(5, 405), ground);    // the mask's black pixel at (15, 5) of the fitted box
    EXPECT_EQ(frame.pixel(50, 420), ground);
}

// The columns and rows that a text changed in an otherwise flat frame.
QRect inkOf(const QImage& frame, QRgb ground)
{
    QRect ink;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) != ground) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

TEST(MenuFrame, TextsAreAlignedCentredVerticallyAndKeptInTheirArea)
{
    const QRgb ground = qRgb(10, 20, 30);
    PagePictures pictures;
    pictures.background = solid(720, 480, ground);
    pictures.subpicture = solid(720, 480, qRgb(255, 255, 255));
    const std::array<QImage, kButtonMain> noThumbnails;
    const Rect16 textArea = area(300, 200, 399, 239);   // 100 x 40
    const QRect areaRect(300, 200, 100, 40);

    struct Case {
        std::uint8_t align;
        const char* what;
    };
    for (const Case c : {Case{1, "left"}, Case{2, "right"}, Case{4, "centre"}}) {
        SCOPED_TRACE(c.what);
        MenuDesign d = noRegions();
        d.actionRegions.rects[3] = textArea;
        d.buttonFontSize[3] = 20;
        d.buttonTextColor[3] = RgbTriple{255, 255, 0};
        d.buttonTextAlign[3] = c.align;
        PageTexts texts;
        texts[3] = "Menu";
        Problems problems;
        const QImage frame = composeMenuFrame(d, pictures, noThumbnails, texts, 1, problems);
        EXPECT_TRUE(problems.empty());
        const QRect ink = inkOf(frame, ground);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(areaRect.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        // Vertically centred: as much room above the ink as below, give or take the descent.
        EXPECT_LE(std::abs((ink.top() - 200) - (239 - ink.bottom())), 8);
        if (c.align == 1) {
            EXPECT_LE(ink.left() - 300, 3);
        } else if (c.align == 2) {
            EXPECT_LE(399 - ink.right(), 3);
        } else {
            EXPECT_LE(std::abs((ink.left() - 300) - (399 - ink.right())), 3);
        }
    }

    // Too long for its area: cut at the area's edges, with a warning.
    MenuDesign d = noRegions();
    d.actionRegions.rects[kButtonMain] = textArea;
    d.mainFontSize = 24;
    d.mainTextColor = RgbTriple{255, 255, 255};
    PageTexts texts;
    texts[kButtonMain] = "A main text much wider than its area";
    Problems problems;
    const QImage frame = composeMenuFrame(d, pictures, noThumbnails, texts, 2, problems);
    EXPECT_TRUE(areaRect.contains(inkOf(frame, ground)));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text.rfind("page 2, main text: the text is ", 0), 0u) << problems[0].text;
    EXPECT_NE(problems[0].text.find("larger than its 100 x 40 area; it is cut at the area's edges"), std::string::npos);
}

TEST(SlotMap, SlotsOnlyInTheLastColumnOrRowAreFound)
{
    QImage sub = solid(720, 480, qRgb(255, 255, 255));
    for (int y = 10; y <= 20; ++y) {
        sub.setPixel(10, y, qRgb(0, 0, 0));   // slot 1 in the first column
        sub.setPixel(30, y, qRgb(0, 0, 0));   // and the last
        sub.setPixel(31, y, qRgb(255, 0, 0)); // slot 2 just outside
    }
    for (int x = 10; x <= 30; ++x) {
        sub.setPixel(x, 20, qRgb(0, 0, 255)); // slot 3 in the last row only
    }
    const SlotMap map = mapSlots(sub, kSlots);
    EXPECT_EQ(edgeOnlySlots(map, area(10, 10, 30, 20)), (std::vector<int>{3}));
    EXPECT_EQ(edgeOnlySlots(map, area(10, 10, 31, 20)), (std::vector<int>{2, 3}));
    EXPECT_TRUE(edgeOnlySlots(map, area(10, 10, 30, 21)).empty());
}

TEST(ScreenPicture, NormalEverywhereButTheHighlightedButton)
{
    const QImage frame = solid(720, 480, qRgb(100, 100, 100));
    QImage normal(720, 480, QImage::Format_ARGB32);
    normal.fill(qRgba(0, 0, 0, 255));
    QImage select(720, 480, QImage::Format_ARGB32);
    select.fill(qRgba(255, 255, 0, 136));
    const Rect16 highlight = area(10, 10, 19, 19);

    const QImage normalScreen = screenPicture(frame, normal, QImage(), highlight);
    EXPECT_EQ(normalScreen.pixel(15, 15), qRgb(0, 0, 0));
    const QImage selectScreen = screenPicture(frame, normal, select, highlight);
    const int blended = (100 * (255 - 136) + 255 * 136 + 127) / 255;
    EXPECT_EQ(selectScreen.pixel(15, 15), qRgb(blended, blended, (100 * (255 - 136) + 127) / 255));
    EXPECT_EQ(selectScreen.pixel(19, 19), selectScreen.pixel(10, 10));   // inclusive ends
    EXPECT_EQ(selectScreen.pixel(20, 15), qRgb(0, 0, 0));
    EXPECT_EQ(screenPicture(frame, transparentPicture(), QImage(), highlight).pixel(5, 5), qRgb(100, 100, 100));
}

// The letterbox view keeps three rows in four of a subpicture, unblended, and a button's
// letterbox rectangle covers exactly the rows its pixels land on: a 4:3 set highlights what
// the widescreen set highlights, at its place on that screen.
TEST(Letterbox, RectangleCoversExactlyTheRowsOfItsPixels)
{
    const struct {
        int height;
        Rect16 rect;   // inclusive
        int top;       // expected letterbox rows
        int bottom;
        bool shows = true;   // false: none of its rows is kept
    } cases[] = {
        {480, Rect16{100, 10, 141, 50}, 60 + 75, 60 + 106},
        {480, Rect16{0, 0, 479, 719}, 60, 419},     // the whole frame: the last row is one of those dropped
        {576, Rect16{0, 0, 575, 719}, 72, 503},
        // A single dropped row: the highlight keeps one row, the one after it (the design check warns).
        {576, Rect16{3, 5, 3, 9}, 72 + 3, 72 + 3, false},
        {576, Rect16{2, 5, 5, 9}, 72 + 2, 72 + 4},
        {480, Rect16{478, 0, 479, 719}, 60 + 359, 60 + 359},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " rows, from " + std::to_string(c.rect.top) + " to " +
                     std::to_string(c.rect.bottom));
        const Rect16 box = letterboxRect(c.rect, c.height);
        EXPECT_EQ(box.left, c.rect.left);
        EXPECT_EQ(box.right, c.rect.right);
        EXPECT_EQ(box.top, c.top);
        EXPECT_EQ(box.bottom, c.bottom);

        // The picture: slot 1 in the rectangle's rows, slot 0 elsewhere.
        QImage picture(720, c.height, QImage::Format_Indexed8);
        picture.setColorTable({qRgba(0, 0, 0, 0), qRgba(255, 255, 255, 255)});
        picture.fill(0);
        for (int y = c.rect.top; y <= c.rect.bottom; ++y) {
            for (int x = c.rect.left; x <= c.rect.right; ++x) {
                picture.setPixel(x, y, 1);
            }
        }
        const QImage view = letterboxRows(picture);
        ASSERT_EQ(view.size(), picture.size());
        int first = -1;
        int last = -1;
        for (int y = 0; y < view.height(); ++y) {
            if (view.pixelIndex(c.rect.left, y) == 1) {
                first = first < 0 ? y : first;
                last = y;
            }
        }
        if (c.shows) {
            EXPECT_EQ(first, box.top);
            EXPECT_EQ(last, box.bottom);
        } else {
            EXPECT_EQ(first, -1) << "a dropped row shows nowhere";
        }
    }
}

TEST(Letterbox, DisplayShapes)
{
    const QImage ntsc(720, 480, QImage::Format_RGB32);
    const QImage pal(720, 576, QImage::Format_RGB32);
    EXPECT_EQ(displayShape(ntsc, true).size(), QSize(854, 480));
    EXPECT_EQ(displayShape(pal, true).size(), QSize(1024, 576));
    EXPECT_EQ(displayShape(ntsc, false).size(), QSize(640, 480));
    EXPECT_EQ(displayShape(pal, false).size(), QSize(768, 576));
}

}  // namespace
}  // namespace kestrel::dvd
