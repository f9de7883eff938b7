#pragma once
// Graphics exporters: write a picture to a file.

#include <string>

#include "imaging/component.h"
#include "imaging/file_spec.h"
#include "imaging/pixel_map.h"
#include "imaging/port.h"

namespace kestrel {

// An open exporter instance. doExport returns 0 on success; on failure lastError() names the
// reason in the system's words.
class GraphicsExporterInstance : public ComponentInstanceBase {
public:
    virtual int setInputOffscreen(GraphicsPort* port) = 0;
    virtual int setInputPixelMap(PixelMap* pixelMap) = 0;
    virtual int setOutputFile(const FileSpec& spec) = 0;
    virtual int doExport(unsigned long* bytesWritten) = 0;
    virtual std::string lastError() const = 0;
};

// Registers the built-in exporters ("grex"/"BMPf", manufacturer 0: uncompressed 24-bit BMP).
// Idempotent; the registry calls it on first use.
void registerBuiltinExporters();

}  // namespace kestrel
