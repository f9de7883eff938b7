/*
 * Turns the decoded layers of a design file into one composed picture per mode. attachImporter
 * fills the source buffers, compose builds composed_ from them and the design's region maps, and
 * present copies or scales the result to the screen. All buffers share frameRect_, so one
 * rectangle addresses the same place in each of them. Changes of mode, design or selection
 * recompose where the shown picture depends on them, then ask the view to repaint. The subpicture
 * and colour chart are drawn over what composed_ already holds, so their result depends on the
 * mode shown before.
 */
#include "ui/preview/preview_renderer.h"

#include <algorithm>
#include <cstring>

#include "imaging/copy.h"
#include "imaging/port_scope.h"
#include "imaging/port.h"
#include "imaging/text/text.h"
#include "ui/preview/area_scaling.h"

namespace kestrel {

namespace {

// Buttons "1" .. "34", N and P: the regions of every picture but the text areas.
constexpr ButtonId kLastButtonRegion = kButtonPrev;

std::unique_ptr<Offscreen> makeBuffer(const Rect16& bounds, std::int16_t depth)
{
    return std::make_unique<Offscreen>(bounds, depth);
}

bool isValid(const std::unique_ptr<Offscreen>& buffer)
{
    return buffer && buffer->isValid();
}

}  // namespace

std::string_view regionLabel(const ButtonRegionMap& map, ButtonId id)
{
    // Navigation links reach this function as they stand in the design, so an id beyond the map
    // has to give an empty label instead of an out-of-range read.
    if (id >= map.labels.size()) {
        return {};
    }
    // The returned view points into the map, so it is good only while the map lives and keeps this
    // label.
    const ButtonLabel& label = map.labels[id];
    // A label fills at most its four characters; never read past them.
    return {label.data(), ::strnlen(label.data(), label.size())};
}

// The buffers exist from construction at the default frame size, so setMode can compose before an
// importer is attached; the layers are then blank.
PreviewRenderer::PreviewRenderer(PreviewInvalidator* view) : view_(view)
{
    makeBuffers();
}

// Assigning the new buffers frees the old ones, and with them their ports and pixel maps. The
// pictures are lost too, so setDesign follows this with attachImporter and compose.
void PreviewRenderer::makeBuffers()
{
    composed_ = makeBuffer(frameRect_, 32);
    background_ = makeBuffer(frameRect_, 32);
    buttonArt_ = makeBuffer(frameRect_, 32);
    buttonMask_ = makeBuffer(frameRect_, 40);
    for (Offscreen* buffer : {composed_.get(), background_.get(), buttonArt_.get(), buttonMask_.get()}) {
        buffer->erase();
    }
    thumbnailMask_ = makeBuffer(frameRect_, 40);
    thumbnailMask_->erase();
}

PreviewRenderer::~PreviewRenderer() = default;

// Null detaches: the overlays go, while the source buffers keep their last contents. Nothing is
// composed or invalidated here, so the shown picture changes only with a later compose.
void PreviewRenderer::attachImporter(ImageImporter* importer)
{
    importer_ = importer;
    // The overlays were built from the previous importer, so they are dropped before the early
    // return; otherwise a detached renderer would go on drawing them.
    subpicture_.reset();
    colorChart_.reset();
    if (importer_ == nullptr) {
        return;
    }
    struct Source {
        Offscreen* buffer;
        std::uint32_t image;
    };
    const Source sources[] = {
        {background_.get(), kBackgroundImage},
        {buttonArt_.get(), kButtonArtImage},
        {buttonMask_.get(), kButtonMaskImage},
        {thumbnailMask_.get(), kThumbnailMaskImage},
    };
    for (const Source& source : sources) {
        // Layers are drawn over what the buffer holds: start from white so that attaching
        // again gives the same buffers (and the mask is not inverted twice).
        source.buffer->erase();
        // The destination is set for every image, because one importer serves all the buffers and
        // makeBuffers may have replaced the ports since the last draw.
        importer_->setDestination(source.buffer->port());
        importer_->selectImage(source.image);
        importer_->draw();
    }
    // Inverted once here, for both the masked copies and the button mask picture. The thumbnail
    // mask stays as decoded; its picture inverts the copy in composed_ instead.
    buttonMask_->invert();

    subpicture_ = std::make_unique<LayerOverlay>(*importer_, kSubpictureImage, frameRect_);
    if (hasColorChart()) {
        colorChart_ = std::make_unique<LayerOverlay>(*importer_, kColorChartImage, frameRect_);
    }
}

bool PreviewRenderer::hasColorChart() const
{
    // Images count from 1, so the chart exists once the count reaches its number: for image 10, a
    // file of 9 images has none and a file of 10 has it.
    return importer_ != nullptr && importer_->imageCount() >= kColorChartImage;
}

void PreviewRenderer::drawLayerOver(const LayerOverlay* overlay, std::uint32_t index)
{
    // An overlay that reports false falls through to drawing the image directly. With neither an
    // overlay nor an importer, composed_ keeps its picture.
    if (overlay != nullptr && overlay->drawOver(*composed_)) {
        return;
    }
    if (importer_ != nullptr) {
        importer_->setDestination(composed_->port());
        importer_->selectImage(index);
        importer_->draw();
    }
}

void PreviewRenderer::setDesign(const MenuDesign& design)
{
    design_ = design;
    // Decoding the layers again is needed only when the size changes. Otherwise only the
    // navigation picture is composed again below, and the picture of another mode stays until the
    // next setMode.
    if (design.frame.width != rectWidth(frameRect_) || design.frame.height != rectHeight(frameRect_)) {
        // Another frame (a PAL design after an NTSC one): new buffers, drawn again.
        makeRect(frameRect_, 0, 0, design.frame.width, design.frame.height);
        // The order matters: makeBuffers takes its size from frameRect_, attachImporter draws into
        // the new buffers, and compose reads what was drawn.
        makeBuffers();
        attachImporter(importer_);
        // The new composed_ is blank, so the subpicture and colour chart come out over white here,
        // not over the picture shown earlier.
        if (mode_ != kModeNone) {
            compose(mode_);
        }
    }
    if (mode_ == kModeNavigation) {
        compose(kModeNavigation);
    }
    invalidate();
}

// Both selections are cleared before composing, so a mode opens without a red frame, even when it
// is the mode already shown.
void PreviewRenderer::setMode(std::uint16_t mode)
{
    mode_ = mode;
    navSelection_ = kNoButton;
    textSelection_ = kNoButton;
    compose(mode);
    invalidate();
}

bool PreviewRenderer::selectNavButton(ButtonId id) { return select(navSelection_, kModeNavigation, id); }

bool PreviewRenderer::selectTextButton(ButtonId id) { return select(textSelection_, kModeText, id); }

// The selection refers to navSelection_ or textSelection_ itself and must be written before
// compose, which reads it back through the composition's member pointer. A selection made while
// another mode is shown is kept, but setMode clears it.
bool PreviewRenderer::select(ButtonId& selection, std::uint16_t shownIn, ButtonId id)
{
    if (id == selection) {
        return false;
    }
    selection = id;
    if (mode_ == shownIn) {
        compose(shownIn);
    }
    invalidate();
    return true;
}

// The current selection is the first candidate, so a click outside every region selects it again,
// returns false and leaves the picture alone. If regions 3 and 7 both hold the point, 7 is taken,
// which is also the one drawn on top.
bool PreviewRenderer::handleClick(Point16 designPoint)
{
    if (mode_ != kModeNavigation && mode_ != kModeText) {
        return false;
    }
    const bool navigation = mode_ == kModeNavigation;
    const ButtonRegionMap& regions = navigation ? design_.buttonRegions : design_.actionRegions;
    // Later ids overwrite earlier ones: the highest id wins where regions overlap. The main
    // text area is drawn in the text picture but is not a button to select.
    ButtonId candidate = navigation ? navSelection_ : textSelection_;
    for (ButtonId id = 0; id <= kLastButtonRegion; ++id) {
        const Rect16& r = regions.rects[id];
        if (!rectIsEmpty(r) && pointInsideRect(designPoint, r)) {
            candidate = id;
        }
    }
    return navigation ? selectNavButton(candidate) : selectTextButton(candidate);
}

void PreviewRenderer::present(GraphicsPort* port, const Rect16& destination)
{
    if (!isValid(composed_) || port == nullptr) {
        return;
    }
    PixelMap* target = pixelMapOf(port);
    const int w = rectWidth(destination);
    const int h = rectHeight(destination);
    // The frame itself, or every pixel repeated a whole number of times: sampling is exact.
    const int frameW = rectWidth(frameRect_);
    const int frameH = rectHeight(frameRect_);
    // With a 720 x 480 frame, 1440 x 960 and 1440 x 480 are both whole multiples, while 1000 x 700
    // is not. The size tests keep out an empty destination, as 0 % 720 is 0 too. The frame's sides
    // are divisors and must not be zero.
    const bool wholeMultiple = w >= frameW && h >= frameH && w % frameW == 0 && h % frameH == 0;
    // Area scaling writes 32-bit maps only, so a target of any other depth takes copyPixels at
    // every size.
    if (wholeMultiple || target == nullptr || target->pixelSize != 32) {
        copyPixels(composed_->pixelMap(), target, frameRect_, destination, 0, nullptr);
    } else {
        scaleByArea(*composed_->pixelMap(), frameRect_, *target, destination);
    }
}

void PreviewRenderer::invalidate()
{
    if (view_ != nullptr) {
        view_->invalidatePreview();
    }
}

std::uint16_t PreviewRenderer::mode() const { return mode_; }
ButtonId PreviewRenderer::navSelection() const { return navSelection_; }
ButtonId PreviewRenderer::textSelection() const { return textSelection_; }
const Offscreen* PreviewRenderer::composed() const { return composed_.get(); }

void PreviewRenderer::compose(std::uint16_t mode)
{
    switch (mode) {
    case kModeBackground:
        copyPixels(background_->pixelMap(), composed_->pixelMap(), frameRect_, frameRect_, 0, nullptr);
        break;
    case kModeSubpicture:
        // Drawn over whatever the previous picture left.
        drawLayerOver(subpicture_.get(), kSubpictureImage);
        break;
    case kModeColorChart:
        // Without a chart image the picture is blank, so that the previous mode's picture is not
        // taken for a chart.
        if (hasColorChart()) {
            drawLayerOver(colorChart_.get(), kColorChartImage);
        } else {
            composed_->erase();
        }
        break;
    // A mode without a table entry, kModeNone included, leaves composed_ as it is.
    default:
        if (const RegionComposition* composition = regionComposition(mode)) {
            composeRegions(*composition);
        }
        break;
    }
}

// --- compositions ---------------------------------------------------------------------------

const PreviewRenderer::RegionComposition* PreviewRenderer::regionComposition(std::uint16_t mode)
{
    using P = PreviewRenderer;
    // Each entry names the region map, the last id drawn, the drawing step and the selection by
    // member pointers, so composeRegions serves all these modes. The table is static, so the
    // returned pointer stays good. A null selection gives white frames throughout.
    static const struct {
        std::uint16_t mode;
        RegionComposition composition;
    } kCompositions[] = {
        {kModeButtonArea,
         {&MenuDesign::buttonRegions, kLastButtonRegion, &P::drawArtworkWithLabel, nullptr}},
        {kModeButtonMask,
         {&MenuDesign::buttonRegions, kLastButtonRegion, &P::drawMaskWithLabel, nullptr}},
        {kModeThumbnailArea,
         {&MenuDesign::thumbnailRegions, kLastButtonRegion, &P::drawBlankWithLabel, nullptr}},
        {kModeThumbnailMask,
         {&MenuDesign::thumbnailRegions, kLastButtonRegion, &P::drawInvertedMaskWithLabel, nullptr}},
        {kModeNavigation,
         {&MenuDesign::buttonRegions, kLastButtonRegion, &P::drawArtworkWithLinks, &P::navSelection_}},
        // actionRegions holds the text areas; the main text area (M) is drawn too.
        {kModeText,
         {&MenuDesign::actionRegions, kButtonMain, &P::drawBlankWithLabel, &P::textSelection_}},
    };
    for (const auto& entry : kCompositions) {
        if (entry.mode == mode) {
            return &entry.composition;
        }
    }
    return nullptr;
}

// Regions are drawn in rising id order, so where they overlap the higher id covers the lower, in
// step with handleClick.
void PreviewRenderer::composeRegions(const RegionComposition& composition)
{
    copyPixels(background_->pixelMap(), composed_->pixelMap(), frameRect_, frameRect_, 0, nullptr);
    // Every fill, label and frame below draws into composed_, the current port until the
    // composition ends.
    const PortScope drawIntoComposed(composed_->port());
    // Must follow the PortScope, since it sets the current port. The steps rely on it: fills use
    // the white back colour and labels the black fore colour.
    resetDrawingState();
    const ButtonRegionMap& regions = design_.*composition.regions;
    const ButtonId selected = composition.selection != nullptr ? this->*composition.selection : kNoButton;
    for (ButtonId id = 0; id <= composition.lastId; ++id) {
        const Rect16& r = regions.rects[id];
        // The same test as in handleClick, so a region that is not drawn cannot be clicked either.
        if (rectIsEmpty(r)) {
            continue;
        }
        (this->*composition.drawRegion)(regions, id, r);
        // The frame comes after the region's own drawing, which would cover it. kAllButtons turns
        // every drawn frame red.
        drawFrame(r, selected == kAllButtons || selected == id);
    }
}

void PreviewRenderer::resetDrawingState()
{
    setForeColor(RgbColor{0, 0, 0});
    setBackColor(RgbColor{65535, 65535, 65535});
    resetPen();
}

// A region 100 wide and 50 high is shrunk by 42 and 19 a side, giving 16 x 12. The halves truncate
// towards zero: width 101 also shrinks by 42 and gives 17, width 15 shrinks by 0 and stays 15, and
// width 10 gives -3, which widens the box to 16.
Rect16 PreviewRenderer::labelBox(const Rect16& r)
{
    Rect16 box = r;
    shrinkRect(box, (r.right - r.left - kLabelBoxWidth) / 2, (r.bottom - r.top - kLabelBoxHeight) / 2);
    return box;
}

PascalString PreviewRenderer::toPascalString(std::string_view label)
{
    PascalString counted{};
    // The length has to fit in one byte, and 255 characters after it fill the 256-byte array
    // exactly.
    const std::size_t length = std::min<std::size_t>(label.size(), 255);
    counted[0] = static_cast<unsigned char>(length);
    std::memcpy(counted.data() + 1, label.data(), length);
    return counted;
}

void PreviewRenderer::drawLabel(std::string_view label, const Rect16& box)
{
    // The size is set before measuring, because the width and the font metrics depend on it.
    setTextSize(kLabelTextSize);
    setTextMode(1);
    const PascalString counted = toPascalString(label);
    const int width = measureString(counted.data());
    FontMetrics metrics;
    fontMetrics(metrics);
    // In a box from 42 to 58, a label 10 wide starts at 42 + (16 - 10) / 2 = 45. One 20 wide
    // starts at 40 and overhangs both sides by 2.
    movePen(box.left + (box.right - box.left - width) / 2, box.bottom - metrics.descent - metrics.leading);
    drawCountedString(counted.data());
}

void PreviewRenderer::drawFrame(const Rect16& r, bool red)
{
    setForeColor(red ? RgbColor{65535, 0, 0} : RgbColor{65535, 65535, 65535});
    outlineRect(r);
    // The next region's drawLabel uses the fore colour without setting it, so its text would
    // otherwise come out red or white.
    setForeColor(RgbColor{0, 0, 0});
}

// Relies on the inversion done in attachImporter. Where the mask holds the artwork back, the
// background already in composed_ shows through.
void PreviewRenderer::copyMaskedArtwork(const Rect16& r)
{
    copyPixelsMasked(buttonArt_->pixelMap(), buttonMask_->pixelMap(), composed_->pixelMap(), r, r, r);
}

// Button areas: the masked artwork under a label box.
void PreviewRenderer::drawArtworkWithLabel(const ButtonRegionMap& regions, ButtonId id, const Rect16& r)
{
    copyMaskedArtwork(r);
    const Rect16 box = labelBox(r);
    fillRectBack(box);
    drawLabel(regionLabel(regions, id), box);
}

// Button masks: the mask under a label box.
void PreviewRenderer::drawMaskWithLabel(const ButtonRegionMap& regions, ButtonId id, const Rect16& r)
{
    copyPixels(buttonMask_->pixelMap(), composed_->pixelMap(), r, r, 0, nullptr);
    const Rect16 box = labelBox(r);
    fillRectBack(box);
    drawLabel(regionLabel(regions, id), box);
}

// Thumbnail and text areas: the region blank, the label in its middle.
void PreviewRenderer::drawBlankWithLabel(const ButtonRegionMap& regions, ButtonId id, const Rect16& r)
{
    fillRectBack(r);
    drawLabel(regionLabel(regions, id), labelBox(r));
}

// Thumbnail masks: the mask inverted, the label straight onto it (no box).
void PreviewRenderer::drawInvertedMaskWithLabel(const ButtonRegionMap& regions, ButtonId id,
                                                const Rect16& r)
{
    copyPixels(thumbnailMask_->pixelMap(), composed_->pixelMap(), r, r, 0, nullptr);
    // Inverts the pixels just copied, so the copy has to come first. thumbnailMask_ itself is
    // untouched, and composing again gives the same picture.
    invertRectPixels(r);
    drawLabel(regionLabel(regions, id), labelBox(r));
}

// Navigation: the masked artwork, the button's own label in the middle and the label of its
// neighbour at each side.
void PreviewRenderer::drawArtworkWithLinks(const ButtonRegionMap& regions, ButtonId id, const Rect16& r)
{
    copyMaskedArtwork(r);
    // The box is taken by value, so shrinking it leaves the caller's rectangle alone. A link to an
    // id outside the map draws an empty white box.
    const auto drawBox = [&regions](Rect16 box, int dh, int dv, ButtonId labelId) {
        shrinkRect(box, dh, dv);
        fillRectBack(box);
        drawLabel(regionLabel(regions, labelId), box);
    };
    // For a region 116 x 62 at the origin these are 50 and 25, so the centre box spans 50 to 66
    // across and 25 to 37 down. Each side box is a strip along one edge, shrunk in the other
    // direction only: the left one spans 0 to 16 across and 25 to 37 down. In regions under 48
    // wide or 36 high the boxes overlap, and the later one covers the earlier.
    const int dh = (r.right - r.left - kLabelBoxWidth) / 2;
    const int dv = (r.bottom - r.top - kLabelBoxHeight) / 2;
    const NavLinks& links = design_.navLinks[id];
    Rect16 side;

    drawBox(r, dh, dv, id);   // centre
    makeRect(side, r.left, r.top, r.left + kLabelBoxWidth, r.bottom);
    drawBox(side, 0, dv, links.left);
    makeRect(side, r.left, r.top, r.right, r.top + kLabelBoxHeight);
    drawBox(side, dh, 0, links.up);
    makeRect(side, r.right - kLabelBoxWidth, r.top, r.right, r.bottom);
    drawBox(side, 0, dv, links.right);
    makeRect(side, r.left, r.bottom - kLabelBoxHeight, r.right, r.bottom);
    drawBox(side, dh, 0, links.down);
}

}  // namespace kestrel
