#pragma once
// The image resources section. Its contents do not change what Kestrel draws, so it is only
// checked to fit in the file and skipped.

#include "imaging/psd/byte_reader.h"

namespace kestrel::psd {

void skipImageResources(ByteReader& in);

}  // namespace kestrel::psd
