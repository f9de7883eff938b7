#include "imaging/psd/layer_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imaging/psd/additional_info.h"
#include "imaging/psd/channel_data.h"

namespace kestrel::psd {
namespace {

PsdRect readRect(ByteReader& in)
{
    PsdRect r;
    r.top = in.i32();
    r.left = in.i32();
    r.bottom = in.i32();
    r.right = in.i32();
    return r;
}

// Layer mask data. The user mask comes first: rectangle, default colour, flags. When a vector
// mask takes that slot, the user's own mask follows as the "real" flags, default colour and
// rectangle; some writers put the mask parameters (flags bit 4) before those fields, others
// after them.
void readMaskData(ByteReader& in, LayerMask& mask)
{
    const std::uint64_t length = in.u32();
    ByteReader m = in.sub(length, "the layer mask data");
    if (length < 18)
        return;   // 0: no mask; anything else too short to hold one
    mask.present = true;
    mask.rect = readRect(m);
    mask.defaultColor = m.u8();
    mask.flags = m.u8();
    if (length < 36)
        return;
    const std::uint64_t start = m.position();
    auto readReal = [&] {
        mask.realFlags = m.u8();
        mask.realDefaultColor = m.u8();
        mask.realRect = readRect(m);
        mask.hasReal = true;
    };
    if (mask.flags & 0x10) {
        // Parameters first? Their size follows from their own flags byte.
        const std::uint8_t p = m.u8();
        const std::uint64_t paramSize = 1 + ((p & 1) ? 1 : 0) + ((p & 2) ? 8 : 0) +
                                        ((p & 4) ? 1 : 0) + ((p & 8) ? 8 : 0);
        const std::uint64_t after = length - 18;
        if (after >= paramSize + 18 && after - (paramSize + 18) < 4) {
            m.seek(start + paramSize);
            readReal();
            return;
        }
        m.seek(start);
    }
    readReal();
}

LayerRecord readRecord(ByteReader& in, const Header& header, int index)
{
    LayerRecord r;
    r.recordIndex = index;
    r.rect = readRect(in);
    const int channelCount = in.u16();
    if (channelCount > kMaxChannels)
        throw PsdError("layer " + std::to_string(index + 1) + " declares " +
                       std::to_string(channelCount) + " channels; the format allows at most 56");
    r.channels.resize(std::size_t(channelCount));
    for (ChannelEntry& c : r.channels) {
        c.id = in.i16();
        c.length = in.length(header.psb());
    }
    char sig[4];
    in.bytes(sig, 4);
    if (std::memcmp(sig, "8BIM", 4) != 0 && std::memcmp(sig, "8B64", 4) != 0)
        throw PsdError("layer " + std::to_string(index + 1) +
                       ": the record is damaged (no blend mode signature)");
    in.bytes(r.blendKey, 4);
    r.blendKey[4] = '\0';
    r.opacity = in.u8();
    r.clipping = in.u8();
    r.flags = in.u8();
    in.skip(1);
    const std::uint64_t extraLength = in.u32();
    ByteReader extra = in.sub(extraLength, "layer " + std::to_string(index + 1) + "'s extra data");
    readMaskData(extra, r.mask);
    extra.skip(extra.u32());   // blending ranges
    const std::uint8_t nameLength = extra.u8();
    std::string legacy(nameLength, '\0');
    extra.bytes(legacy.data(), nameLength);
    r.name = utf8FromLegacy(legacy);
    // The name is padded to a multiple of 4 bytes, length byte included.
    const std::uint64_t pad = (4 - (std::uint64_t(nameLength) + 1) % 4) % 4;
    extra.skip(std::min(pad, extra.remaining()));
    readLayerBlocks(extra, header.psb(), r);
    return r;
}

// Which rectangle a channel's data covers; false for channels whose data is not used.
bool channelRect(const LayerRecord& r, const Header& header, std::int16_t id, PsdRect& out)
{
    if (id == kAlphaChannel || (id >= 0 && id < header.colorChannels())) {
        out = r.rect;
        return true;
    }
    if (id == kUserMaskChannel && r.mask.present) {
        out = r.mask.rect;
        return true;
    }
    if (id == kRealMaskChannel && r.mask.hasReal) {
        out = r.mask.realRect;
        return true;
    }
    return false;
}

void checkLayerSize(const LayerRecord& r, const PsdRect& rect, const Header& header,
                    const Limits& limits)
{
    if (rect.empty())
        return;   // nothing to decode
    const std::uint64_t maxDim = header.psb() ? kPsbMaxDimension : kPsdMaxDimension;
    // Layers may reach past the canvas, but not past what the format can address.
    if (rect.width() > 2 * maxDim || rect.height() > 2 * maxDim ||
        rect.width() * rect.height() * 4 > limits.maxAllocation)
        throw PsdError(r.label() + " is " + std::to_string(rect.width()) + " x " +
                       std::to_string(rect.height()) +
                       " pixels, more than the format allows or Kestrel reads");
}

// Layer count, records and the channel image data that follows them.
LayerInfo readLayerInfoBody(ByteReader& in, const Header& header, const Limits& limits)
{
    LayerInfo info;
    if (in.remaining() < 2)
        return info;
    // A negative count says that the merged picture's first extra channel is its transparency.
    const int count = std::abs(int(in.i16()));
    info.records.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        info.records.push_back(readRecord(in, header, i));

    for (LayerRecord& r : info.records) {
        const std::string label = r.label();
        for (ChannelEntry& c : r.channels) {
            if (c.length > in.remaining())
                throw PsdError(label + ": channel data runs past the end of the layer section" +
                               (in.end() > in.source().size()
                                    ? " (the file is truncated at byte " +
                                          std::to_string(in.source().size()) + ")"
                                    : std::string()));
            c.offset = in.position();
            in.skip(c.length);
            PsdRect rect;
            if (r.isGroupMarker() || !channelRect(r, header, c.id, rect)) {
                // Not drawn: only the compression word is looked at when there is one.
                c.compression = kRaw;
                if (c.length >= 2) {
                    ByteReader w(in.source(), c.offset, c.offset + 2, label);
                    c.compression = w.u16();
                }
                continue;
            }
            checkLayerSize(r, rect, header, limits);
            checkChannel(in.source(), c, PlaneShape{rect.width(), rect.height(), header.depth, header.psb()},
                         label);
        }
    }

    // Visibility is inherited: walk top down, opening a group at its marker record and closing
    // it at its bounding divider.
    std::vector<bool> groups;
    for (auto it = info.records.rbegin(); it != info.records.rend(); ++it) {
        const bool outerVisible = std::find(groups.begin(), groups.end(), false) == groups.end();
        switch (it->section) {
        case SectionType::OpenFolder:
        case SectionType::ClosedFolder:
            it->visible = outerVisible && !it->hidden();
            groups.push_back(it->visible);
            break;
        case SectionType::Divider:
            it->visible = outerVisible;
            if (!groups.empty())
                groups.pop_back();
            break;
        case SectionType::Layer:
            it->visible = outerVisible && !it->hidden();
            break;
        }
    }
    return info;
}

}  // namespace

const ChannelEntry* LayerRecord::channel(std::int16_t id) const
{
    for (const ChannelEntry& c : channels)
        if (c.id == id)
            return &c;
    return nullptr;
}

std::string LayerRecord::label() const
{
    return "layer " + std::to_string(recordIndex + 1) + " '" + name + "'";
}

LayerInfo readLayerAndMaskInfo(ByteReader& in, const Header& header, const Limits& limits)
{
    const std::uint64_t sectionLength = in.length(header.psb());
    ByteReader section = in.sub(sectionLength, "the layer section");
    if (sectionLength == 0)
        return {};
    const std::uint64_t infoLength = section.length(header.psb());
    ByteReader body = section.sub(infoLength, "the layer information");
    LayerInfo info = readLayerInfoBody(body, header, limits);
    if (!info.records.empty() || section.remaining() < 4)
        return info;

    // 16- and 32-bit documents keep their layers in a tagged block after the global mask info.
    const std::uint64_t globalMask = section.u32();
    section.skip(globalMask);
    TaggedBlock block;
    while (nextTaggedBlock(section, header.psb(), block)) {
        if (std::memcmp(block.key, "Lr16", 4) == 0 || std::memcmp(block.key, "Lr32", 4) == 0 ||
            std::memcmp(block.key, "Layr", 4) == 0) {
            ByteReader layers(section.source(), block.offset, block.offset + block.length,
                              "the layer information");
            return readLayerInfoBody(layers, header, limits);
        }
    }
    return info;
}

}  // namespace kestrel::psd
