#pragma once
// A graphics exporter, as its users call it.

#include <string>

#include "imaging/component.h"
#include "imaging/exporter.h"
#include "imaging/file_spec.h"
#include "imaging/imaging_component.h"
#include "imaging/pixel_map.h"
#include "imaging/port.h"

namespace kestrel {

// A graphics exporter ("grex") of a subtype; the generator uses "BMPf", manufacturer 0.
class ImageExporter : public ImagingComponent {
public:
    ImageExporter(OSType subtype, OSType manufacturer);
    ~ImageExporter() override;

    int setInputOffscreen(GraphicsPort* port);
    int setInputPixelMap(PixelMap* pixelMap);
    int setOutputFile(const FileSpec& spec);
    // 0 on success; otherwise errorMessage() says why.
    int doExport();
    std::string errorMessage() const;

private:
    GraphicsExporterInstance* exporter() const;
};

}  // namespace kestrel
