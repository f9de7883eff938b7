/*
 * Walks a PSD or PSB file front to back and records where its counts and lengths sit, so that a
 * test can overwrite one of them. Walker holds the read position; describePsd drives it and
 * collects each noted field and channel span in a PsdLayout. The functions after it work from
 * those recorded offsets: fieldMaximum and pastTheEnd pick damaging values, withField writes one,
 * and withChannelData swaps a channel's bytes and corrects the enclosing lengths. A layout fits
 * only the bytes it was made from, since replacing a channel can shift what follows.
 */
#include "tests/hostile/psd_layout.h"

#include <cstring>
#include <stdexcept>

namespace kestrel::testing {

namespace {

class Walker {
public:
    // Keeps a reference, not a copy, so the vector must outlive the walker.
    explicit Walker(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    // Reads big-endian: the bytes 01 02 give 258. Width may be at most 8, the size of the result.
    std::uint64_t read(int width)
    {
        if (pos_ + std::size_t(width) > bytes_.size()) {
            throw std::runtime_error("unexpected end of the document at byte " + std::to_string(pos_));
        }
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) {
            v = v << 8 | bytes_[pos_ + std::size_t(i)];
        }
        pos_ += std::size_t(width);
        return v;
    }
    std::uint64_t field(PsdLayout& layout, std::string name, int width, bool isLength, int layer = -1)
    {
        // The offset has to be noted before read moves the position past the field.
        layout.fields.push_back(PsdField{std::move(name), pos_, width, isLength, layer});
        return read(width);
    }
    void expectTag(const char* tag)
    {
        if (pos_ + 4 > bytes_.size() || std::memcmp(bytes_.data() + pos_, tag, 4) != 0) {
            throw std::runtime_error(std::string("no '") + tag + "' at byte " + std::to_string(pos_));
        }
        pos_ += 4;
    }
    std::string tag()
    {
        if (pos_ + 4 > bytes_.size()) {
            throw std::runtime_error("unexpected end of the document");
        }
        std::string t(reinterpret_cast<const char*>(bytes_.data() + pos_), 4);
        pos_ += 4;
        return t;
    }
    // No bounds check: a position past the end shows only when something is next read there.
    void skip(std::uint64_t n) { pos_ += std::size_t(n); }
    std::size_t pos() const { return pos_; }
    void seek(std::size_t p) { pos_ = p; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

void put(std::vector<std::uint8_t>& file, std::size_t offset, int width, std::uint64_t value)
{
    // Fills from the last byte backwards, lowest byte first, so 258 in two bytes becomes 01 02.
    // Higher bytes that do not fit the width are dropped, and the caller must keep offset + width
    // inside the file.
    for (int i = width - 1; i >= 0; --i, value >>= 8) {
        file[offset + std::size_t(i)] = std::uint8_t(value);
    }
}

std::uint64_t get(const std::vector<std::uint8_t>& file, std::size_t offset, int width)
{
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) {
        v = v << 8 | file[offset + std::size_t(i)];
    }
    return v;
}

}  // namespace

const PsdChannelSpan& PsdLayout::channel(int layer, int id) const
{
    for (const PsdChannelSpan& c : channels) {
        if (c.layer == layer && c.id == id) {
            return c;
        }
    }
    throw std::runtime_error("layer " + std::to_string(layer) + " has no channel " + std::to_string(id));
}

PsdLayout describePsd(const std::vector<std::uint8_t>& file)
{
    PsdLayout layout;
    Walker in(file);
    in.expectTag("8BPS");
    // Version 2 marks a PSB, whose section, layer information and channel lengths take 8 bytes
    // instead of 4.
    layout.psb = in.read(2) == 2;
    const int wide = layout.psb ? 8 : 4;
    in.skip(6);
    in.field(layout, "header: channels", 2, false);
    layout.height = int(in.field(layout, "header: height", 4, false));
    layout.width = int(in.field(layout, "header: width", 4, false));
    in.field(layout, "header: depth", 2, false);
    in.skip(2);   // colour mode
    in.skip(in.field(layout, "colour mode data length", 4, true));
    in.skip(in.field(layout, "image resources length", 4, true));

    layout.layerSectionLengthOffset = in.pos();
    const std::uint64_t sectionLength = in.field(layout, "layer section length", wide, true);
    // Without a layer section there are no channels, and layerInfoLengthOffset stays 0.
    if (sectionLength == 0) {
        return layout;
    }
    layout.layerInfoLengthOffset = in.pos();
    const std::uint64_t infoLength = in.field(layout, "layer information length", wide, true);
    const std::size_t infoEnd = in.pos() + std::size_t(infoLength);
    const auto count = std::int16_t(in.field(layout, "layer count", 2, false));
    // A negative count still gives the number of records by its absolute value: FF FE reads as -2,
    // so two records follow.
    const int records = count < 0 ? -count : count;

    std::vector<std::vector<PsdChannelSpan>> channels(static_cast<std::size_t>(records));
    for (int r = 0; r < records; ++r) {
        const std::string label = "layer " + std::to_string(r + 2) + ": ";   // its image number
        in.skip(16);
        // The label counts from 2 but the stored index from 0: "layer 2" belongs to layer 0.
        const auto channelCount = int(in.field(layout, label + "channel count", 2, false, r));
        for (int c = 0; c < channelCount; ++c) {
            PsdChannelSpan span;
            span.layer = r;
            span.id = std::int16_t(in.read(2));
            span.lengthOffset = in.pos();
            span.length = in.field(layout, label + "channel " + std::to_string(span.id) + " length",
                                   wide, true, r);
            channels[std::size_t(r)].push_back(span);
        }
        in.expectTag("8BIM");
        in.skip(8);
        const std::uint64_t extraLength = in.field(layout, label + "extra data length", 4, true, r);
        const std::size_t extraEnd = in.pos() + std::size_t(extraLength);
        in.skip(in.field(layout, label + "mask data length", 4, true, r));
        in.skip(in.field(layout, label + "blending ranges length", 4, true, r));
        const std::uint64_t nameLength = in.field(layout, label + "name length", 1, true, r);
        // The length byte and the name together are padded to a multiple of 4. A name of 5 skips
        // 7, making 8 with its length byte; a name of 3 needs no padding.
        in.skip(nameLength + (4 - (nameLength + 1) % 4) % 4);
        while (in.pos() < extraEnd) {
            in.expectTag("8BIM");
            const std::string key = in.tag();
            in.skip(in.field(layout, label + "'" + key + "' block length", 4, true, r));
        }
        // A block whose length overshoots the extra data ends the loop as well, so only an exact
        // landing is accepted.
        if (in.pos() != extraEnd) {
            throw std::runtime_error(label + "the extra data does not add up");
        }
    }
    // The channel data follows after the last record, in the order of the records, so the offsets
    // can only be filled in on this second pass.
    for (auto& list : channels) {
        for (PsdChannelSpan& span : list) {
            span.dataOffset = in.pos();
            in.skip(span.length);
            layout.channels.push_back(span);
        }
    }
    // Goes by the recorded length, which also steps over padding after the last channel.
    in.seek(infoEnd);
    in.field(layout, "global layer mask length", 4, true);
    if (in.pos() > file.size()) {
        throw std::runtime_error("the layer section runs past the end");
    }
    return layout;
}

std::uint64_t fieldMaximum(const PsdField& field)
{
    // Width 8 is split off because shifting a 64-bit value by 64 bits is undefined. Width 2 gives
    // 65535.
    return field.width == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * field.width)) - 1;
}

std::uint64_t pastTheEnd(const PsdField& field, std::size_t fileSize)
{
    // In a 100-byte file, a 4-byte field at offset 26 has 70 bytes after it, so the result is 71.
    // A field too narrow for that gets its maximum, which may not reach the end.
    const std::uint64_t after = fileSize - (field.offset + std::size_t(field.width));
    return std::min(after + 1, fieldMaximum(field));
}

std::vector<std::uint8_t> withField(std::vector<std::uint8_t> file, const PsdField& field,
                                    std::uint64_t value)
{
    put(file, field.offset, field.width, value);
    return file;
}

std::vector<std::uint8_t> withChannelData(const std::vector<std::uint8_t>& file,
                                          const PsdLayout& layout, int layer, int id,
                                          std::vector<std::uint8_t> data)
{
    const PsdChannelSpan& span = layout.channel(layer, id);
    // Keep the section's length a multiple of 4, as writers do.
    while ((data.size() - span.length) % 4 != 0) {
        data.push_back(0);
    }
    // Wraps around when the new data is shorter, and the additions below wrap back: 10 bytes
    // replaced by 2 turn a length of 100 into 92.
    const std::uint64_t delta = data.size() - span.length;
    std::vector<std::uint8_t> out(file.begin(), file.begin() + std::ptrdiff_t(span.dataOffset));
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), file.begin() + std::ptrdiff_t(span.dataOffset + span.length), file.end());
    const int wide = layout.psb ? 8 : 4;
    // The three length fields lie before the channel data, so their offsets still hold in the new
    // file.
    put(out, span.lengthOffset, wide, data.size());
    put(out, layout.layerInfoLengthOffset, wide, get(out, layout.layerInfoLengthOffset, wide) + delta);
    put(out, layout.layerSectionLengthOffset, wide,
        get(out, layout.layerSectionLengthOffset, wide) + delta);
    return out;
}

}  // namespace kestrel::testing
