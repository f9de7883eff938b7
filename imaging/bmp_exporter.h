#pragma once
// The built-in BMP exporter ("grex"/"BMPf"): uncompressed 24-bit Windows bitmaps.

#include <memory>

#include "imaging/exporter.h"

namespace kestrel {

std::unique_ptr<GraphicsExporterInstance> makeBmpExporter();

}  // namespace kestrel
