#include "imaging/psd_importer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "imaging/pixel_map.h"
#include "imaging/psd/document.h"

namespace kestrel {
namespace {

// The importer's rectangles are 16-bit; larger pictures cannot be drawn.
constexpr std::uint32_t kMaxSide = 32767;

std::int16_t clamp16(std::int64_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

std::uint8_t blend(unsigned src, unsigned dst, unsigned a)
{
    return static_cast<std::uint8_t>((src * a + dst * (255 - a) + 127) / 255);
}

// The part of the canvas, the image rectangle and the destination map that overlap, in canvas
// coordinates.
struct Span {
    std::int64_t top, left, bottom, right;
    bool empty() const { return bottom <= top || right <= left; }
};

Span overlap(const psd::PsdRect& image, const psd::Header& h, const PixelMap& pm)
{
    Span s{image.top, image.left, image.top + std::int64_t(image.height()),
           image.left + std::int64_t(image.width())};
    s.top = std::max<std::int64_t>({s.top, 0, pm.bounds.top});
    s.left = std::max<std::int64_t>({s.left, 0, pm.bounds.left});
    s.bottom = std::min<std::int64_t>({s.bottom, std::int64_t(h.height), pm.bounds.bottom});
    s.right = std::min<std::int64_t>({s.right, std::int64_t(h.width), pm.bounds.right});
    return s;
}

// The mask value at a canvas position: the plane inside its rectangle, the default outside.
std::uint8_t maskAt(const psd::MaskPlane& m, std::int64_t x, std::int64_t y)
{
    const psd::PsdRect& r = m.rect;
    if (y < r.top || x < r.left || y >= r.top + std::int64_t(r.height()) ||
        x >= r.left + std::int64_t(r.width()))
        return m.defaultColor;
    return m.values[std::size_t((y - r.top) * std::int64_t(r.width()) + (x - r.left))];
}

class PsdImporter final : public ImporterInstance {
public:
    explicit PsdImporter(std::unique_ptr<psd::Document> doc) : doc_(std::move(doc)) {}

    bool setDestination(GraphicsPort* port, GraphicsDevice) override
    {
        port_ = port;
        return ok(port != nullptr, "no destination was given");
    }

    bool selectImage(std::uint32_t index) override
    {
        if (index < 1 || index > doc_->imageCount())
            return ok(false, "there is no image " + std::to_string(index) + " (the file has " +
                                 std::to_string(doc_->imageCount()) + ")");
        selected_ = index;
        return ok(true, "");
    }

    bool naturalBounds(Rect16& out) override
    {
        out = Rect16{0, 0, clamp16(doc_->header().height), clamp16(doc_->header().width)};
        return ok(true, "");
    }

    std::uint32_t imageCount() override { return doc_->imageCount(); }

    bool imageInfo(std::uint32_t index, ImageInfo& out) override
    {
        if (index == 1) {
            out = ImageInfo{};
            naturalBounds(out.bounds);
            return ok(true, "");
        }
        const psd::LayerRecord* r = doc_->layerForImage(index);
        if (!r)
            return ok(false, "there is no image " + std::to_string(index));
        out.name = r->name;
        out.bounds = Rect16{clamp16(r->rect.top), clamp16(r->rect.left),
                            clamp16(r->rect.top + std::int64_t(r->rect.height())),
                            clamp16(r->rect.left + std::int64_t(r->rect.width()))};
        out.visible = r->visible;
        out.opacity = r->opacity;
        out.fillOpacity = r->fillOpacity;
        out.blendMode = r->blendKey;
        return ok(true, "");
    }

    bool draw() override
    {
        if (!port_ || !port_->pixMap.baseAddr)
            return ok(false, "no destination was given");
        return selected_ == 1 ? drawMerged() : drawLayer(*doc_->layerForImage(selected_));
    }

    std::string lastError() const override { return lastError_; }

private:
    bool ok(bool result, std::string why)
    {
        lastError_ = result ? std::string() : std::move(why);
        return result;
    }

    bool drawMerged()
    {
        psd::RgbaImage image;
        std::string error;
        if (!doc_->decodeMerged(image, error))
            return ok(false, error);
        PixelMap& pm = port_->pixMap;
        const Span s = overlap(image.rect, doc_->header(), pm);
        if (s.empty())
            return ok(true, "");
        const std::int64_t w = image.rect.width();
        for (std::int64_t y = s.top; y < s.bottom; ++y) {
            const std::uint8_t* src = image.pixels.data() + std::size_t((y * w + s.left) * 4);
            const int my = int(y - pm.bounds.top);
            for (std::int64_t x = s.left; x < s.right; ++x, src += 4) {
                const int mx = int(x - pm.bounds.left);
                if (pm.pixelSize == 32) {
                    std::uint8_t* d = pm.baseAddr + std::ptrdiff_t(my) * pm.rowBytes + 4 * mx;
                    d[0] = 255;
                    d[1] = src[0];
                    d[2] = src[1];
                    d[3] = src[2];
                } else {
                    writePixelArgb(pm, mx, my,
                                   0xFF000000u | std::uint32_t{src[0]} << 16 |
                                       std::uint32_t{src[1]} << 8 | src[2]);
                }
            }
        }
        return ok(true, "");
    }

    bool drawLayer(const psd::LayerRecord& r)
    {
        PixelMap& pm = port_->pixMap;
        const Span s = overlap(r.rect, doc_->header(), pm);
        if (s.empty())
            return ok(true, "");   // nothing of the layer lies on the canvas
        // Only the part that is drawn is decoded into memory.
        const psd::PsdRect clip{std::int32_t(s.top), std::int32_t(s.left), std::int32_t(s.bottom),
                                std::int32_t(s.right)};
        psd::RgbaImage image;
        std::string error;
        if (!doc_->decodeLayer(r, image, error, &clip))
            return ok(false, error);
        psd::MaskPlane masks[2];
        int maskCount = 0;
        for (bool real : {false, true}) {
            if (doc_->decodeMask(r, real, masks[maskCount], error, &clip))
                ++maskCount;
            else if (!error.empty())
                return ok(false, error);
        }
        // Layer opacity and fill opacity, 0 .. 255 * 255.
        const std::uint64_t k = std::uint64_t{r.opacity} * r.fillOpacity;
        const std::int64_t w = clip.right - clip.left;
        for (std::int64_t y = s.top; y < s.bottom; ++y) {
            const std::uint8_t* src = image.pixels.data() + std::size_t((y - s.top) * w * 4);
            const int my = int(y - pm.bounds.top);
            std::uint8_t* row = pm.baseAddr + std::ptrdiff_t(my) * pm.rowBytes;
            for (std::int64_t x = s.left; x < s.right; ++x, src += 4) {
                std::uint64_t num = src[3] * k;
                std::uint64_t den = 255u * 255u;
                for (int m = 0; m < maskCount; ++m) {
                    num *= maskAt(masks[m], x, y);
                    den *= 255u;
                }
                const unsigned a = unsigned((num + den / 2) / den);
                if (a == 0)
                    continue;
                const int mx = int(x - pm.bounds.left);
                if (pm.pixelSize == 32) {
                    std::uint8_t* d = row + 4 * mx;
                    if (a == 255) {
                        d[0] = 255;
                        d[1] = src[0];
                        d[2] = src[1];
                        d[3] = src[2];
                    } else {
                        d[0] = blend(255, d[0], a);
                        d[1] = blend(src[0], d[1], a);
                        d[2] = blend(src[1], d[2], a);
                        d[3] = blend(src[2], d[3], a);
                    }
                } else {
                    const std::uint32_t dst = readPixelArgb(pm, mx, my);
                    const std::uint32_t out =
                        std::uint32_t{blend(255, dst >> 24, a)} << 24 |
                        std::uint32_t{blend(src[0], (dst >> 16) & 0xFF, a)} << 16 |
                        std::uint32_t{blend(src[1], (dst >> 8) & 0xFF, a)} << 8 |
                        blend(src[2], dst & 0xFF, a);
                    writePixelArgb(pm, mx, my, out);
                }
            }
        }
        return ok(true, "");
    }

    std::unique_ptr<psd::Document> doc_;
    GraphicsPort* port_ = nullptr;
    std::uint32_t selected_ = 1;
    std::string lastError_;
};

}  // namespace

std::unique_ptr<ImporterInstance> openPsdImporter(const FileSpec& spec, std::string& reason)
{
    std::unique_ptr<psd::Document> doc = psd::Document::openFile(spec.path, reason);
    if (!doc)
        return nullptr;
    const psd::Header& h = doc->header();
    if (h.width > kMaxSide || h.height > kMaxSide) {
        reason = "the picture is " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                 " pixels; Kestrel takes at most " + std::to_string(kMaxSide) + " pixels a side";
        return nullptr;
    }
    reason.clear();
    return std::make_unique<PsdImporter>(std::move(doc));
}

}  // namespace kestrel
