#include "imaging/psd/document.h"

#include <new>

#include "imaging/psd/byte_reader.h"
#include "imaging/psd/channel_data.h"
#include "imaging/psd/image_resources.h"

namespace kestrel::psd {

std::unique_ptr<Document> Document::open(std::unique_ptr<Source> source, std::string& error,
                                         const Limits& limits)
{
    std::unique_ptr<Document> doc(new Document);
    doc->source_ = std::move(source);
    doc->limits_ = limits;
    try {
        doc->read();
    } catch (const PsdError& e) {
        error = e.what();
        return nullptr;
    } catch (const std::bad_alloc&) {
        error = "the document needs more memory than is available";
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
    ByteReader in(*source_, 0, source_->size(), "the document");
    header_ = readHeader(in, limits_);
    colors_ = readColorModeData(in, header_);
    skipImageResources(in);
    layers_ = readLayerAndMaskInfo(in, header_, limits_);
    merged_ = locateMergedImage(in, header_, limits_);
    for (std::size_t i = 0; i < layers_.records.size(); ++i)
        if (!layers_.records[i].isGroupMarker())
            imageRecords_.push_back(i);
}

const LayerRecord* Document::layerForImage(std::uint32_t index) const
{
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
    out.pixels.clear();
    return false;
}

bool Document::decodeLayer(const LayerRecord& record, RgbaImage& out, std::string& error) const
{
    try {
        const PsdRect& r = record.rect;
        out.rect = r;
        const std::uint64_t w = r.width(), h = r.height();
        if (w * h * 4 > limits_.maxAllocation)
            throw PsdError(record.label() + " is larger than Kestrel reads");
        out.pixels.assign(static_cast<std::size_t>(w * h * 4), 0);
        if (w == 0 || h == 0)
            return true;
        const PlaneShape shape{w, h, header_.depth, header_.psb()};
        const std::string label = record.label();
        const ChannelEntry* alpha = record.channel(kAlphaChannel);
        if (alpha)
            decodeChannel(*source_, *alpha, shape, out.pixels.data() + 3, 4, label,
                          limits_.maxAllocation);
        else
            for (std::size_t i = 3; i < out.pixels.size(); i += 4)
                out.pixels[i] = 255;
        if (header_.mode == ColorMode::Rgb) {
            for (std::int16_t c = 0; c < 3; ++c)
                if (const ChannelEntry* ch = record.channel(c))
                    decodeChannel(*source_, *ch, shape, out.pixels.data() + c, 4, label,
                                  limits_.maxAllocation);
        } else if (const ChannelEntry* ch = record.channel(0)) {
            decodeChannel(*source_, *ch, shape, out.pixels.data(), 4, label, limits_.maxAllocation);
            for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
                if (header_.mode == ColorMode::Indexed) {
                    const std::uint32_t c = colors_.palette[out.pixels[i]];
                    out.pixels[i] = std::uint8_t(c >> 16);
                    out.pixels[i + 1] = std::uint8_t(c >> 8);
                    out.pixels[i + 2] = std::uint8_t(c);
                } else {
                    out.pixels[i + 1] = out.pixels[i + 2] = out.pixels[i];
                }
            }
        }
        return true;
    } catch (const PsdError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = record.label() + " needs more memory than is available";
    }
    out.pixels.clear();
    return false;
}

bool Document::decodeMask(const LayerRecord& record, bool real, MaskPlane& out,
                          std::string& error) const
{
    error.clear();
    const LayerMask& m = record.mask;
    const ChannelEntry* ch = record.channel(real ? kRealMaskChannel : kUserMaskChannel);
    if (!ch || !m.present || (real && !m.hasReal) || (real ? m.realDisabled() : m.disabled()))
        return false;
    try {
        out.rect = real ? m.realRect : m.rect;
        out.defaultColor = real ? m.realDefaultColor : m.defaultColor;
        const std::uint64_t w = out.rect.width(), h = out.rect.height();
        out.values.assign(static_cast<std::size_t>(w * h), out.defaultColor);
        if (w && h)
            decodeChannel(*source_, *ch, PlaneShape{w, h, header_.depth, header_.psb()},
                          out.values.data(), 1, record.label() + " mask", limits_.maxAllocation);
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
