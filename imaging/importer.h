#pragma once
// The layered-file importer: reads a design file image by image.
//
// Image 1 is the merged picture; images 2, 3, ... are the layers from the bottom of the layer
// list up (group markers are not images; hidden layers are).

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/component.h"
#include "imaging/file_spec.h"
#include "imaging/geometry.h"
#include "imaging/port.h"

namespace kestrel {

// What an image is, for reports to the user.
struct ImageInfo {
    std::string name;        // layer name, UTF-8 ("" for the merged picture)
    Rect16 bounds;           // the image's own rectangle on the canvas (may reach outside it)
    bool visible = true;
    std::uint8_t opacity = 255;
    std::uint8_t fillOpacity = 255;   // applied with opacity when drawn
    std::string blendMode = "norm";   // the file's four-letter key; draw() always draws as "norm"
};

// An open importer. draw() renders the selected image into the destination port at its own
// position: layer pixels composited over what is there with the layer's alpha, mask and
// opacity; pixels the layer does not cover keep what the destination held. Results: true on
// success.
class ImporterInstance : public ComponentInstanceBase {
public:
    virtual bool setDestination(GraphicsPort* port) = 0;
    virtual bool selectImage(std::uint32_t index) = 0;   // 1-based
    virtual bool draw() = 0;
    // draw() over a destination of one colour: the same pixels as writing `argb` into every
    // pixel of the destination (writePixelArgb) and then draw(), each pixel written once
    // where the importer can.
    virtual bool drawOver(std::uint32_t argb) = 0;
    virtual bool naturalBounds(Rect16& out) = 0;         // the canvas
    // The width over the height of one pixel, where the file says it; false when it does not.
    virtual bool pixelAspectRatio(double& out)
    {
        (void)out;
        return false;
    }
    virtual std::uint32_t imageCount() = 0;
    virtual bool imageInfo(std::uint32_t index, ImageInfo& out) = 0;
    // Why the last call failed ("layer 3 'Buttons': RLE data overruns row 17"), or "".
    virtual std::string lastError() const = 0;
};

// Opens an importer for the file. On failure `instance` stays null and `reason` (when given)
// says why in words for the user ("not a Photoshop document", "the file is truncated at
// byte 1234", ...).
bool openImporterForFile(const FileSpec& spec, std::unique_ptr<ImporterInstance>& instance,
                         std::string* reason = nullptr);

}  // namespace kestrel
