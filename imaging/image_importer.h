#pragma once
// The importer of a design file, as its users call it.

#include <cstdint>
#include <string>

#include "imaging/file_spec.h"
#include "imaging/geometry.h"
#include "imaging/imaging_component.h"
#include "imaging/importer.h"
#include "imaging/port.h"

namespace kestrel {

// The importer of a design file. Every operation does nothing (and queries give 0 or false)
// when no instance could be opened; errorMessage() then says why.
class ImageImporter : public ImagingComponent {
public:
    explicit ImageImporter(const FileSpec& designFile);
    ~ImageImporter() override;

    bool isOpen() const override;
    virtual bool draw();
    // draw() over a destination of one colour (ImporterInstance::drawOver).
    virtual bool drawOver(std::uint32_t argb);
    virtual bool setDestination(GraphicsPort* port);
    virtual bool naturalBounds(Rect16& out);
    // The pixel aspect ratio the file stores; false when it stores none.
    bool pixelAspectRatio(double& out);
    virtual std::uint32_t imageCount();
    virtual bool selectImage(std::uint32_t index);
    bool imageInfo(std::uint32_t index, ImageInfo& out);
    // Why opening failed, or why the last operation failed; "" when all went well.
    std::string errorMessage() const;

private:
    ImporterInstance* importer() const;
    std::string openError_;
};

}  // namespace kestrel
