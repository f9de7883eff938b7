#include "imaging/psd/image_resources.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "imaging/psd/error.h"

namespace kestrel::psd {

namespace {

constexpr std::uint16_t kPixelAspectRatio = 1064;

// The pixel aspect ratio resource: a 4-byte version, then the ratio as a big-endian IEEE double.
std::optional<double> readPixelAspectRatio(ByteReader data)
{
    if (data.remaining() < 12) {
        return std::nullopt;
    }
    data.skip(4);
    const double ratio = std::bit_cast<double>(data.u64());
    if (!std::isfinite(ratio) || ratio <= 0.0) {
        return std::nullopt;
    }
    return ratio;
}

}  // namespace

ImageResources readImageResources(ByteReader& in)
{
    const std::uint64_t length = in.u32();
    ByteReader section = in.sub(length, "the image resources");
    ImageResources result;
    try {
        // Each resource: "8BIM", a 2-byte id, a Pascal name padded to an even length, a 4-byte
        // data length and the data, padded to an even length.
        while (section.remaining() >= 12) {
            char signature[4];
            section.bytes(signature, 4);
            if (std::memcmp(signature, "8BIM", 4) != 0) {
                break;
            }
            const std::uint16_t id = section.u16();
            const std::uint8_t nameLength = section.u8();
            section.skip(nameLength + ((nameLength + 1) % 2));
            const std::uint64_t dataLength = section.u32();
            ByteReader data = section.sub(dataLength, "an image resource");
            if (dataLength % 2 != 0 && section.remaining() > 0) {
                section.skip(1);
            }
            if (id == kPixelAspectRatio) {
                result.pixelAspectRatio = readPixelAspectRatio(data);
            }
        }
    } catch (const PsdError&) {
        // A resource that overruns the section: what was read before it stands.
    }
    return result;
}

}  // namespace kestrel::psd
