/*
 * Parses a document's sections once on opening, then decodes pixels on request from the Source it
 * keeps. Opening turns exceptions into a message and a null result; the decoding methods report
 * failure as false with a message. Layers and masks take the same path: their rectangle is cut to
 * an optional clip, which becomes a window into the stored plane, and decodeChannel fills that
 * window one channel at a time. Interleaved RGBA for a layer is built from its separate planes.
 */
#include "imaging/psd/document.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/psd/byte_reader.h"
#include "imaging/psd/channel_data.h"
#include "imaging/psd/image_resources.h"

namespace kestrel::psd {

// Takes ownership of the source, which must not be null since read uses it at once. On failure the
// half-read document is destroyed together with the source; on success any old text in error is
// cleared.
std::unique_ptr<Document> Document::open(std::unique_ptr<Source> source, std::string& error,
                                         const Limits& limits)
{
    std::unique_ptr<Document> doc(new Document);
    doc->source_ = std::move(source);
    doc->limits_ = limits;
    // std::bad_alloc derives from std::exception, so its handler must stand before the general one
    // or its message would never be used.
    try {
        doc->read();
    } catch (const PsdError& e) {
        error = e.what();
        return nullptr;
    } catch (const std::bad_alloc&) {
        error = "the document needs more memory than is available";
        return nullptr;
    } catch (const std::exception& e) {
        error = std::string("the document cannot be read: ") + e.what();
        return nullptr;
    }
    error.clear();
    return doc;
}

std::unique_ptr<Document> Document::openFile(const std::filesystem::path& path,
                                             std::string& error, const Limits& limits)
{
    std::unique_ptr<FileSource> source = FileSource::open(path, error);
    if (!source)
        return nullptr;
    return open(std::move(source), error, limits);
}

std::unique_ptr<Document> Document::openMemory(const std::uint8_t* data, std::size_t size,
                                               std::string& error, const Limits& limits)
{
    return open(std::make_unique<MemorySource>(data, size), error, limits);
}

void Document::read()
{
    // One reader runs through all sections, each starting where the one before stopped, so these
    // calls must keep the file's order. The header comes first because later steps need its mode,
    // depth and size.
    ByteReader in(*source_, 0, source_->size(), "the document");
    header_ = readHeader(in, limits_);
    colors_ = readColorModeData(in, header_);
    resources_ = readImageResources(in);
    layers_ = readLayerAndMaskInfo(in, header_, limits_);
    merged_ = locateMergedImage(in, header_, limits_);
    // Holds positions in layers_.records, not pointers. With a layer, a group marker and a layer,
    // it becomes 0, 2.
    for (std::size_t i = 0; i < layers_.records.size(); ++i)
        if (!layers_.records[i].isGroupMarker())
            imageRecords_.push_back(i);
}

const LayerRecord* Document::layerForImage(std::uint32_t index) const
{
    // Layer images are numbered from 2, so index 3 gives the second entry of imageRecords_.
    // Testing for less than 2 first keeps the unsigned subtraction from wrapping round.
    if (index < 2 || index - 2 >= imageRecords_.size())
        return nullptr;
    return &layers_.records[imageRecords_[index - 2]];
}

bool Document::decodeMerged(RgbaImage& out, std::string& error) const
{
    try {
        out.rect = PsdRect{0, 0, std::int32_t(header_.height), std::int32_t(header_.width)};
        decodeMergedImage(*source_, merged_, header_, colors_, out.pixels, limits_);
        return true;
    } catch (const PsdError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "the merged picture needs more memory than is available";
    }
    // A failed decode may have left part of the picture behind; the caller gets no pixels instead.
    out.pixels.clear();
    return false;
}

namespace {

// The part of `rect` inside `clip` (all of it without a clip), and where that part lies in the
// rectangle's own plane.
PsdRect clipped(const PsdRect& rect, const PsdRect* clip, PlaneWindow& window)
{
    // Works in 64 bits and in document coordinates. A rectangle with top 10, left 20, bottom 110,
    // right 220 and a clip of 50, 0, 80, 100 gives 50, 20, 80, 100, and a window of columns 0 to
    // 79 and rows 40 to 69.
    std::int64_t top = rect.top, left = rect.left;
    std::int64_t bottom = top + std::int64_t(rect.height());
    std::int64_t right = left + std::int64_t(rect.width());
    if (clip) {
        top = std::max<std::int64_t>(top, clip->top);
        left = std::max<std::int64_t>(left, clip->left);
        bottom = std::min<std::int64_t>(bottom, clip->bottom);
        right = std::min<std::int64_t>(right, clip->right);
    }
    // A clip that misses the rectangle leaves the edges crossed; this turns them into an empty
    // result, which callers return before decoding anything.
    bottom = std::max(bottom, top);
    right = std::max(right, left);
    // Every value lies between the rectangle's own edges, so it fits 32 bits.
    const PsdRect r{std::int32_t(top), std::int32_t(left), std::int32_t(bottom), std::int32_t(right)};
    window.x0 = std::uint64_t(left - rect.left);
    window.y0 = std::uint64_t(top - rect.top);
    window.x1 = window.x0 + r.width();
    window.y1 = window.y0 + r.height();
    return r;
}

}  // namespace

bool Document::decodeLayer(const LayerRecord& record, RgbaImage& out, std::string& error,
                           const PsdRect* clip) const
{
    // The planes point into this buffer, so it has to outlive the loop that interleaves them.
    GrowBuffer storage;
    LayerPlanes planes;
    if (!decodeLayerPlanes(record, storage, planes, error, clip)) {
        out.pixels.clear();
        return false;
    }
    try {
        out.rect = planes.rect;
        const std::size_t n = static_cast<std::size_t>(planes.width * planes.height);
        out.pixels.resize(n * 4);
        const std::uint8_t* r = planes.plane(0);
        const std::uint8_t* g = planes.plane(1);
        const std::uint8_t* b = planes.plane(2);
        const std::uint8_t* a = planes.plane(3);
        std::uint8_t* o = out.pixels.data();
        for (std::size_t i = 0; i < n; ++i, o += 4) {
            o[0] = r[i];
            o[1] = g[i];
            o[2] = b[i];
            o[3] = a[i];
        }
        return true;
    } catch (const std::bad_alloc&) {
        error = record.label() + " needs more memory than is available";
    }
    out.pixels.clear();
    return false;
}

// Lays out four planes of n samples one after another in storage: red, green, blue, alpha. The
// result points into storage, so it is usable only while the caller keeps that buffer.
bool Document::decodeLayerPlanes(const LayerRecord& record, GrowBuffer& storage, LayerPlanes& out,
                                 std::string& error, const PsdRect* clip) const
{
    try {
        PlaneWindow window;
        out.rect = clipped(record.rect, clip, window);
        const std::uint64_t w = window.width(), h = window.height();
        if (w * h * 4 > limits_.maxAllocation)
            throw PsdError(record.label() + " is larger than Kestrel reads");
        out.width = w;
        out.height = h;
        const std::size_t n = static_cast<std::size_t>(w * h);
        // An empty rectangle or a clip that misses it is a success, but out.data is then left as
        // it was.
        if (n == 0)
            return true;
        // Never cleared: every sample is written below.
        std::uint8_t* const data = storage.reserve(n * 4);
        out.data = data;
        std::uint8_t* planes[4];
        for (int c = 0; c < 4; ++c)
            planes[c] = data + std::size_t(c) * n;
        // The shape is the layer's full rectangle even when clipped, because the stored rows have
        // that width; the window selects from them.
        const PlaneShape shape{record.rect.width(), record.rect.height(), header_.depth, header_.psb()};
        const std::string label = record.label();
        auto decode = [&](const ChannelEntry& ch, std::uint8_t* plane) {
            // Stride 1 writes samples side by side, which lets whole RLE rows be unpacked straight
            // into the plane. The stored bytes share one scratch buffer, reused by the next
            // channel.
            decodeChannel(*source_, ch, shape, window, plane, 1, label, limits_.maxAllocation,
                          threadScratch(Scratch::StoredBytes));
        };
        // A layer without an alpha channel is opaque throughout.
        if (const ChannelEntry* alpha = record.channel(kAlphaChannel))
            decode(*alpha, planes[3]);
        else
            std::memset(planes[3], 255, n);
        // Colour channels are looked up by id, so their order in the file does not matter. One
        // that is missing counts as 0.
        if (header_.mode == ColorMode::Rgb) {
            for (std::int16_t c = 0; c < 3; ++c) {
                if (const ChannelEntry* ch = record.channel(c))
                    decode(*ch, planes[c]);
                else
                    std::memset(planes[c], 0, n);
            }
        } else if (const ChannelEntry* ch = record.channel(0)) {
            decode(*ch, planes[0]);
            if (header_.mode == ColorMode::Indexed) {
                for (std::size_t i = 0; i < n; ++i) {
                    // The index is read before plane 0 is overwritten with red. An entry
                    // 0x00FF8000 gives 255, 128, 0. Opening fails for an indexed document without
                    // a full table, so the palette is filled here.
                    const std::uint32_t c = colors_.palette[planes[0][i]];
                    planes[0][i] = std::uint8_t(c >> 16);
                    planes[1][i] = std::uint8_t(c >> 8);
                    planes[2][i] = std::uint8_t(c);
                }
            } else {
                // Outside RGB and indexed modes, channel 0 is shown as gray by repeating it in all
                // three colour planes.
                std::memcpy(planes[1], planes[0], n);
                std::memcpy(planes[2], planes[0], n);
            }
        } else {
            // The three colour planes are adjacent, so one call blackens them all.
            std::memset(planes[0], 0, n * 3);
        }
        return true;
    } catch (const PsdError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = record.label() + " needs more memory than is available";
    }
    // The planes may be partly written and out.rect already set, so out must not be used after
    // false.
    return false;
}

bool Document::decodeMask(const LayerRecord& record, bool real, MaskPlane& out,
                          std::string& error, const PsdRect* clip) const
{
    // False with an empty error means there is no mask to apply; false with a message means
    // decoding failed. Clearing it first keeps the two apart.
    error.clear();
    const LayerMask& m = record.mask;
    const ChannelEntry* ch = record.channel(real ? kRealMaskChannel : kUserMaskChannel);
    if (!ch || !m.present || (real && !m.hasReal) || (real ? m.realDisabled() : m.disabled()))
        return false;
    try {
        // A mask has its own rectangle, which can differ from the layer's, so both the window and
        // the plane shape come from it.
        const PsdRect& full = real ? m.realRect : m.rect;
        PlaneWindow window;
        out.rect = clipped(full, clip, window);
        out.defaultColor = real ? m.realDefaultColor : m.defaultColor;
        const std::uint64_t w = window.width(), h = window.height();
        if (w * h > limits_.maxAllocation)
            throw PsdError(record.label() + ": the mask is larger than Kestrel reads");
        // Every sample is written by the decoding.
        out.values.resize(static_cast<std::size_t>(w * h));
        // An empty mask still returns true, with its rectangle and default colour set and no
        // values.
        if (w && h)
            decodeChannel(*source_, *ch, PlaneShape{full.width(), full.height(), header_.depth, header_.psb()},
                          window, out.values.data(), 1, record.label() + " mask", limits_.maxAllocation,
                          threadScratch(Scratch::StoredBytes));
        return true;
    } catch (const PsdError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = record.label() + ": the mask needs more memory than is available";
    }
    out.values.clear();
    return false;
}

}  // namespace kestrel::psd
