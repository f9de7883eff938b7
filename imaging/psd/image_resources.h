#pragma once
// The image resources section. Only the pixel aspect ratio (resource 1064) is read from it; the
// section as a whole must fit in the file, but a damaged resource inside it is ignored, as the
// resources do not change what Kestrel draws.

#include <optional>

#include "imaging/psd/byte_reader.h"

namespace kestrel::psd {

struct ImageResources {
    // Width over height of one pixel, as the document stores it; none when the document has no
    // such resource or it is damaged.
    std::optional<double> pixelAspectRatio;
};

ImageResources readImageResources(ByteReader& in);

}  // namespace kestrel::psd
