/*
 * Draws four images of a design, one after another, into a single offscreen buffer and copies the
 * pixels out as Qt images. Since drawLayer wipes that buffer, each image has to be copied out
 * before the next is drawn. A button's artwork and mask are cut with the same rectangle, so they
 * match in size. When a step fails, the pictures taken before it stay in `pictures`.
 */
#include "screen/layer_pictures.h"

#include "analysis/analyze.h"
#include "analysis/design_frame.h"
#include "analysis/image_roles.h"
#include "imaging/offscreen.h"
#include "screen/pixel_images.h"

namespace kestrel::screen {

namespace {

// Where an image leaves pixels untouched, generate's bitmaps get this colour (alpha 0, cyan).
constexpr std::uint32_t kLayerFill = 0x0000FFFF;

bool drawLayer(ImageImporter& importer, Offscreen& layer, std::uint32_t index, std::string& error)
{
    // Without this fill, pixels that an image leaves untouched would still show the layer drawn
    // before it.
    layer.fill(kLayerFill);
    if (!importer.isOpen()) {
        error = "the design could not be read: " + importer.errorMessage();
        return false;
    }
    // The order matters, and the first step that fails stops the rest.
    if (!importer.setDestination(layer.port()) || !importer.selectImage(index) || !importer.draw()) {
        error = imageNotReadReason(index, importer.errorMessage());
        return false;
    }
    return true;
}

// The pixels of `r` (columns left .. right - 1, rows top .. bottom - 1); black outside the map.
QImage crop(const PixelMap& map, const Rect16& r)
{
    QImage image(rectWidth(r), rectHeight(r), QImage::Format_RGB32);
    // copyPixelMapToImage skips pixels outside the map, so this black remains there; in a mask it
    // hides the artwork.
    image.fill(0xFF000000u);
    copyPixelMapToImage(map, r.left, r.top, image.width(), image.height(), image, 0, 0);
    return image;
}

}  // namespace

bool pagePicturesOfLayers(ImageImporter& importer, const MenuDesign& design, PagePictures& pictures,
                          std::string& error)
{
    Rect16 frame;
    makeRect(frame, 0, 0, design.frame.width, design.frame.height);
    Offscreen layer(frame, 32);
    if (!layer.isValid()) {
        error = "no memory for a picture of the frame's size";
        return false;
    }
    if (!drawLayer(importer, layer, kBackgroundImage, error)) {
        return false;
    }
    pictures.background = imageOfPixelMap(*layer.pixelMap());
    if (!drawLayer(importer, layer, kSubpictureImage, error)) {
        return false;
    }
    pictures.subpicture = imageOfPixelMap(*layer.pixelMap());
    const auto& rects = design.buttonRegions.rects;
    if (!drawLayer(importer, layer, kButtonArtImage, error)) {
        return false;
    }
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        // A null image marks a button without a rectangle, and composeMenuFrame passes over it.
        pictures.artwork[id] = rectHasArea(rects[id]) ? crop(*layer.pixelMap(), rects[id]) : QImage();
    }
    if (!drawLayer(importer, layer, kButtonMaskImage, error)) {
        return false;
    }
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        pictures.mask[id] = rectHasArea(rects[id]) ? crop(*layer.pixelMap(), rects[id]) : QImage();
    }
    // Drops masks that a reused PagePictures may still hold.
    pictures.thumbnailMask = {};
    return true;
}

}  // namespace kestrel::screen
