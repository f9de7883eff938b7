#include "imaging/psd/image_resources.h"

namespace kestrel::psd {

void skipImageResources(ByteReader& in)
{
    const std::uint64_t length = in.u32();
    in.sub(length, "the image resources");
}

}  // namespace kestrel::psd
