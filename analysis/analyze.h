#pragma once
// Design loading and validation: fills a MenuDesign from the design file.

#include <cstdint>
#include <string>

#include "analysis/menu_design.h"
#include "analysis/scanners.h"
#include "imaging/file_spec.h"
#include "imaging/pixel_map.h"

namespace kestrel {

class ImageImporter;

// Sees the work buffer around every image analysis draws into it, so that a reader of the same
// pixels (the design check) needs no drawing of its own. beforeDraw may change the alpha
// bytes, which analysis never reads, and nothing else.
class AnalysisObserver {
public:
    virtual ~AnalysisObserver() = default;
    // The design's frame, told once before the first image is drawn.
    virtual void frameKnown(const DesignFrame& frame) { (void)frame; }
    virtual void beforeDraw(std::uint32_t image, PixelMap* pixels) = 0;
    virtual void afterDraw(std::uint32_t image, PixelMap* pixels) = 0;
};

// Fills `design` from the design file. Returns false, leaving `design` untouched, when the
// file cannot be read, is neither 720 x 480 (NTSC) nor 720 x 576 (PAL) or holds fewer than 9
// images; `reason` (when given) then says why in words for the user, without the file name
// ("the picture is 640 × 480 pixels; a menu design must be 720 × 480 (NTSC) or 720 × 576
// (PAL)"). The design's frame comes from its size and from the pixel aspect ratio it stores.
bool analyzeDesign(const FileSpec& designFile, MenuDesign& design, std::string* reason = nullptr,
                   AnalysisObserver* observer = nullptr);
// The same for a design file that is open already. A command opens its design once and hands
// the one importer to analysis, the design check and generation, so that the file is parsed
// once; the importer is left open for them.
bool analyzeDesign(ImageImporter& designFile, MenuDesign& design, std::string* reason = nullptr,
                   AnalysisObserver* observer = nullptr);

// The reason given when image `index` of a design cannot be read or drawn: "image N could not
// be read", followed by ": " and the reader's own words where it gave some. Analysis, the
// design check and generation all say it this way.
std::string imageNotReadReason(std::uint32_t index, const std::string& readerMessage);

// Default navigation and automatic actions for the listed buttons.
void deriveNavigation(const PresentButtonList& buttons, MenuDesign& design);

}  // namespace kestrel
