/*
 * Loads a menu page's bitmaps at the exact sizes its design gives and has them composed into the
 * menu frame, collecting warnings about texts that are hard to read or cut off. loadPagePictures
 * fills a PagePictures and stops at the first picture that fails; composeMenuFrame then passes
 * those pictures to the screen library and adds what it finds to the caller's problem list. A
 * loading problem ends the load with an error text, while a text problem only warns and the frame
 * is still returned. Both steps need the same design, as its rectangles size the pictures.
 */
#include "dvd/menu_pictures.h"

#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstdio>

#include "analysis/text_contrast.h"
#include "generate/output_naming.h"
#include "generate/text_buffer.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

// Reads one BMP of the assets folder and checks its size.
bool loadPicture(const std::filesystem::path& folder, const char* name, int width, int height,
                 QImage& out, std::string& error)
{
    const std::filesystem::path path = folder / name;
    // QString::fromStdString expects UTF-8, hence pathToUtf8 rather than the path's native string.
    QImageReader reader(QString::fromStdString(pathToUtf8(path)));
    // Any orientation stored in the file is ignored, so the size checked below is that of the
    // stored pixels.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        error = std::string(name) + ": " +
                (std::filesystem::exists(path) ? "cannot be read: " + reader.errorString().toStdString()
                                               : std::string("the file is missing"));
        return false;
    }
    // The match has to be exact, as nothing is scaled here: a 100 x 40 rectangle refuses a 100 x
    // 41 picture.
    if (image.width() != width || image.height() != height) {
        error = std::string(name) + ": the picture is " + std::to_string(image.width()) + " x " +
                std::to_string(image.height()) + " pixels; GP1.txt's rectangle makes it " +
                std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    // Gives each loaded picture the same 32-bit layout, whatever depth its file has. `out` is
    // assigned only here, so a failed load leaves it as it was.
    out = image.convertToFormat(QImage::Format_RGB32);
    return true;
}

}  // namespace

// Returns at the first failure, so `pictures` may then be partly filled and must not be drawn
// from.
bool loadPagePictures(const std::filesystem::path& folder, const MenuDesign& design,
                      PagePictures& pictures, std::string& error)
{
    TextBuffer name;
    backgroundFileName(name);
    const int width = design.frame.width;
    const int height = design.frame.height;
    if (!loadPicture(folder, name.text(), width, height, pictures.background, error)) {
        return false;
    }
    subpictureFileName(name);
    if (!loadPicture(folder, name.text(), width, height, pictures.subpicture, error)) {
        return false;
    }
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const Rect16& r = design.buttonRegions.rects[id];
        // A rectangle without area means the page lacks this button: no file is looked for, and
        // its artwork and mask stay as they were.
        if (!rectHasArea(r)) {
            continue;
        }
        buttonArtFileName(id, name);
        if (!loadPicture(folder, name.text(), rectWidth(r), rectHeight(r), pictures.artwork[id], error)) {
            return false;
        }
        buttonMaskFileName(id, name);
        if (!loadPicture(folder, name.text(), rectWidth(r), rectHeight(r), pictures.mask[id], error)) {
            return false;
        }
    }
    // Stops before kButtonMain, which is also the length of the thumbnail array composeMenuFrame
    // takes.
    for (ButtonId id = 0; id < kButtonMain; ++id) {
        const Rect16& r = design.thumbnailRegions.rects[id];
        // A thumbnail needs both its own rectangle and its button's; with either one empty its
        // mask is not read.
        if (!rectHasArea(r) || !rectHasArea(design.buttonRegions.rects[id])) {
            continue;
        }
        // Named before the size test, because the error text there uses it too.
        thumbnailFileName(id, name);
        // A region of the frame fits into at most twice the frame's width or height.
        if (rectWidth(r) > 2 * width || rectHeight(r) > 2 * height) {
            // For a 720 x 480 frame the limits are 1440 and 960, so a 1441 x 100 mask is refused
            // here, before its file is opened.
            error = std::string(name.text()) + ": GP1.txt's rectangle makes it " + std::to_string(rectWidth(r)) +
                    " x " + std::to_string(rectHeight(r)) +
                    " pixels, larger than the thumbnail of any area of the " + std::to_string(width) + " x " +
                    std::to_string(height) + " frame";
            return false;
        }
        if (!loadPicture(folder, name.text(), rectWidth(r), rectHeight(r), pictures.thumbnailMask[id],
                         error)) {
            return false;
        }
    }
    return true;
}

namespace {

// Gives "page 1, main text" or "page 1, text of button 2", the start of both kinds of text
// warning.
std::string textWhere(int page, ButtonId id)
{
    return "page " + std::to_string(page) + ", " +
           (id == kButtonMain ? std::string("main text") : "text of button " + buttonName(id));
}

// Each text over an area of the frame (without its texts) that its colour contrasts too
// little with, measured as `kestrel check` does.
void checkTextContrast(const MenuDesign& design, const QImage& bare, const PageTexts& texts, int page,
                       Problems& problems)
{
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const Rect16& area = design.actionRegions.rects[id];
        if (texts[id].empty() || !rectHasArea(area)) {
            continue;
        }
        const RgbTriple color = id == kButtonMain ? design.mainTextColor : design.buttonTextColor[id];
        TextContrastMeter meter(color);
        // Inclusive bounds, cut at the frame.
        const int right = std::min<int>(area.right, bare.width() - 1);
        // With a frame 480 rows high and area.bottom 500, the last row read is 479; pixel() must
        // not be asked for a row outside the image.
        const int bottom = std::min<int>(area.bottom, bare.height() - 1);
        for (int y = std::max<int>(area.top, 0); y <= bottom; ++y) {
            for (int x = std::max<int>(area.left, 0); x <= right; ++x) {
                const QRgb p = bare.pixel(x, y);
                meter.add(RgbTriple{std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p))});
            }
        }
        // An area wholly outside the frame adds no pixel to the meter, so it is passed over before
        // its ratio is asked for.
        if (meter.empty() || meter.ratio() >= kMinimumTextContrast) {
            continue;
        }
        char text[160];
        std::snprintf(text, sizeof text, "the text colour #%02X%02X%02X reaches only %.2f:1 against the menu frame "
                      "under its area", color.red, color.green, color.blue, meter.ratio());
        problems.push_back(Problem{ProblemKind::Warning, textWhere(page, id) + ": " + text +
                                                          " (3:1 is the least for text that can be read); change "
                                                          "the text colour or the background there"});
    }
}

}  // namespace

QImage composeMenuFrame(const MenuDesign& design, const PagePictures& pictures,
                        const std::array<QImage, kButtonMain>& thumbnails, const PageTexts& texts,
                        int page, Problems& problems)
{
    // Contrast is measured on a frame without texts, or the letters' own colour would count as
    // background. That takes a second composition, so it is made only when the page has a text,
    // and its overflow list is dropped.
    if (std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return !t.empty(); })) {
        std::vector<screen::TextOverflow> none;
        checkTextContrast(design, screen::composeMenuFrame(design, pictures, thumbnails, PageTexts{}, none), texts,
                          page, problems);
    }
    std::vector<screen::TextOverflow> overflows;
    QImage frame = screen::composeMenuFrame(design, pictures, thumbnails, texts, overflows);
    // Overflows follow the contrast warnings, and one text can get both.
    for (const screen::TextOverflow& o : overflows) {
        const std::string where = textWhere(page, o.id);
        problems.push_back(Problem{
            ProblemKind::Warning,
            where + ": the text is " + std::to_string(o.width) + " x " + std::to_string(o.height) +
                " pixels at size " + std::to_string(o.size) + ", larger than its " + std::to_string(o.areaWidth) +
                " x " + std::to_string(o.areaHeight) + " area; it is cut at the area's edges"});
    }
    return frame;
}

}  // namespace kestrel::dvd
