#include "imaging/psd_importer.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The mask values of canvas row y, columns left .. left + n - 1: the plane inside its
// rectangle, the default outside.
void maskRow(const psd::MaskPlane& m, std::int64_t y, std::int64_t left, std::size_t n, std::uint8_t* out)
{
    const psd::PsdRect& r = m.rect;
    const std::int64_t right = left + std::int64_t(n);
    const std::int64_t x0 = std::clamp<std::int64_t>(r.left, left, right);
    const std::int64_t x1 = std::clamp<std::int64_t>(r.left + std::int64_t(r.width()), x0, right);
    if (y < r.top || y >= r.top + std::int64_t(r.height()) || x0 == x1) {
        std::memset(out, m.defaultColor, n);
        return;
    }
    std::memset(out, m.defaultColor, std::size_t(x0 - left));
    std::memcpy(out + (x0 - left),
                m.values.data() + std::size_t((y - r.top) * std::int64_t(r.width()) + (x0 - r.left)),
                std::size_t(x1 - x0));
    std::memset(out + (x1 - left), m.defaultColor, std::size_t(right - x1));
}

// The denominator of a pixel's coverage without masks: alpha, layer opacity and fill opacity,
// each 0 .. 255.
constexpr std::uint64_t kDen = 255u * 255u;

// The coverage of a pixel of alpha v under one or two masks, rounded: v * k * m0 * m1 over
// 255^4 (k is opacity times fill opacity). Where every mask is 255 that is the table's value.
unsigned maskedCoverage(unsigned v, std::uint64_t k, int maskCount, unsigned m0, unsigned m1,
                        const std::uint8_t* coverage)
{
    if (m0 == 255 && m1 == 255)
        return coverage[v];
    if (m0 == 0 || m1 == 0)
        return 0;
    std::uint64_t num = v * k * m0;
    std::uint64_t den = kDen * 255u;
    if (maskCount > 1) {
        num *= m1;
        den *= 255u;
    }
    return unsigned((num + den / 2) / den);
}

// Pixels are composited in blocks of this many; a block of full or no coverage goes at once.
constexpr std::size_t kBlock = 16;

// What a block of coverage values holds: all 255, all 0, or a mix. Whole blocks are looked
// at in one go.
enum class BlockCoverage { Full, None, Mixed };

BlockCoverage blockCoverage(const std::uint8_t* values, std::size_t n)
{
    unsigned all = 0xFF, any = 0;
    for (std::size_t i = 0; i < n; ++i) {
        all &= values[i];
        any |= values[i];
    }
    return all == 0xFF ? BlockCoverage::Full : any == 0 ? BlockCoverage::None : BlockCoverage::Mixed;
}

// Writes n opaque 32-bit pixels (alpha, red, green, blue).
void putOpaque(std::uint8_t* d, const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b,
               std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t px[4] = {255, r[i], g[i], b[i]};
        std::memcpy(d + 4 * i, px, 4);
    }
}

// Composites one pixel of coverage a over the 32-bit pixel at d.
void putPixel(std::uint8_t* d, std::uint8_t r, std::uint8_t g, std::uint8_t b, unsigned a)
{
    if (a == 0)
        return;
    std::uint8_t px[4] = {255, r, g, b};
    if (a != 255) {
        px[0] = blend(255, d[0], a);
        px[1] = blend(r, d[1], a);
        px[2] = blend(g, d[2], a);
        px[3] = blend(b, d[3], a);
    }
    std::memcpy(d, px, 4);
}

#if defined(__SSE2__)
// Whole blocks with the vector unit every x86-64 processor has. The results are those of
// putOpaque and putPixel to the bit: blend() is exact in 16-bit lanes, since
// s * a + d * (255 - a) + 127 never exceeds 65152, and for y up to there
// (y + 1 + (y >> 8)) >> 8 is y / 255 rounded down. With a = 0 blend gives d back and with
// a = 255 it gives s, so one formula serves every pixel of a mixed block.

__m128i loadBlock(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void storeBlock(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// 16 opaque pixels A, R, G, B from the three planes, as four groups of four pixels.
void interleaveBlock(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, __m128i out[4])
{
    const __m128i red = loadBlock(r);
    const __m128i green = loadBlock(g);
    const __m128i blue = loadBlock(b);
    const __m128i alpha = _mm_set1_epi8(char(0xFF));
    const __m128i arLow = _mm_unpacklo_epi8(alpha, red);
    const __m128i arHigh = _mm_unpackhi_epi8(alpha, red);
    const __m128i gbLow = _mm_unpacklo_epi8(green, blue);
    const __m128i gbHigh = _mm_unpackhi_epi8(green, blue);
    out[0] = _mm_unpacklo_epi16(arLow, gbLow);
    out[1] = _mm_unpackhi_epi16(arLow, gbLow);
    out[2] = _mm_unpacklo_epi16(arHigh, gbHigh);
    out[3] = _mm_unpackhi_epi16(arHigh, gbHigh);
}

// blend() in eight 16-bit lanes.
__m128i blendLanes(__m128i s, __m128i d, __m128i a)
{
    const __m128i y = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a))),
        _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(y, _mm_set1_epi16(1)), _mm_srli_epi16(y, 8)), 8);
}

// 16 pixels over the 32-bit pixels at d, each with its coverage; with `background`, over four
// pixels of one colour instead, whatever d holds.
void compositeBlock(std::uint8_t* d, const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b,
                    const std::uint8_t* cov, BlockCoverage kind, const __m128i* background)
{
    if (kind == BlockCoverage::None) {
        for (int j = 0; background != nullptr && j < 4; ++j)
            storeBlock(d + 16 * j, *background);
        return;
    }
    __m128i px[4];
    interleaveBlock(r, g, b, px);
    if (kind == BlockCoverage::Full) {
        for (int j = 0; j < 4; ++j)
            storeBlock(d + 16 * j, px[j]);
        return;
    }
    // Each pixel's coverage four times, for its four bytes.
    const __m128i c = loadBlock(cov);
    const __m128i pairsLow = _mm_unpacklo_epi8(c, c);
    const __m128i pairsHigh = _mm_unpackhi_epi8(c, c);
    const __m128i coverage[4] = {_mm_unpacklo_epi16(pairsLow, pairsLow), _mm_unpackhi_epi16(pairsLow, pairsLow),
                                 _mm_unpacklo_epi16(pairsHigh, pairsHigh),
                                 _mm_unpackhi_epi16(pairsHigh, pairsHigh)};
    const __m128i zero = _mm_setzero_si128();
    for (int j = 0; j < 4; ++j) {
        const __m128i dst = background != nullptr ? *background : loadBlock(d + 16 * j);
        const __m128i low = blendLanes(_mm_unpacklo_epi8(px[j], zero), _mm_unpacklo_epi8(dst, zero),
                                       _mm_unpacklo_epi8(coverage[j], zero));
        const __m128i high = blendLanes(_mm_unpackhi_epi8(px[j], zero), _mm_unpackhi_epi8(dst, zero),
                                        _mm_unpackhi_epi8(coverage[j], zero));
        storeBlock(d + 16 * j, _mm_packus_epi16(low, high));
    }
}

BlockCoverage wholeBlockCoverage(const std::uint8_t* cov)
{
    const __m128i c = loadBlock(cov);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_set1_epi8(char(0xFF)))) == 0xFFFF)
        return BlockCoverage::Full;
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_setzero_si128())) == 0xFFFF)
        return BlockCoverage::None;
    return BlockCoverage::Mixed;
}
#endif

// What n (at most kBlock) coverage or mask values hold, whole blocks at once where they can.
BlockCoverage blockKind(const std::uint8_t* values, std::size_t n)
{
#if defined(__SSE2__)
    if (n == kBlock)
        return wholeBlockCoverage(values);
#endif
    return blockCoverage(values, n);
}

// The coverage of every pixel of a row, 0 .. 255, from its alpha, its masks (`maskCount` rows
// of w values, one after the other), the opacity product k and the table of coverage by alpha
// where the masks show fully. Written into `out`, or the alpha itself where the layer is fully
// opaque and unmasked.
const std::uint8_t* rowCoverage(const std::uint8_t* alpha, const std::uint8_t* masks, int maskCount,
                                std::size_t w, std::uint64_t k, const std::uint8_t* table, std::uint8_t* out)
{
    if (maskCount == 0 && k == kDen)
        return alpha;
    for (std::size_t i = 0; i < w; i += kBlock) {
        const std::size_t n = std::min(kBlock, w - i);
        // Through the masks the block shows wholly, not at all, or in part.
        BlockCoverage shown = BlockCoverage::Full;
        for (int m = 0; m < maskCount && shown != BlockCoverage::None; ++m) {
            const BlockCoverage mask = blockKind(masks + std::size_t(m) * w + i, n);
            if (mask != BlockCoverage::Full)
                shown = mask;
        }
        switch (shown) {
        case BlockCoverage::Full:
            // The table of a fully opaque layer gives the alpha back.
            if (k == kDen) {
                std::memcpy(out + i, alpha + i, n);
            } else {
                for (std::size_t j = i; j < i + n; ++j)
                    out[j] = table[alpha[j]];
            }
            break;
        case BlockCoverage::None:
            std::memset(out + i, 0, n);
            break;
        case BlockCoverage::Mixed:
            for (std::size_t j = i; j < i + n; ++j)
                out[j] = std::uint8_t(maskedCoverage(alpha[j], k, maskCount, masks[j],
                                                     maskCount > 1 ? masks[w + j] : 255, table));
            break;
        }
    }
    return out;
}

// Writes n pixels of one colour, its four bytes as a 32-bit pixel holds them.
void fillPixels(std::uint8_t* d, const std::uint8_t* pixel, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(d + 4 * i, pixel, 4);
}

// One row of w pixels over the 32-bit pixels at d, each with its coverage; with `background`
// (a pixel's four bytes), over that colour instead, whatever d holds. Blocks that are wholly
// opaque or wholly transparent take the quick way.
void compositeRow(std::uint8_t* d, const std::uint8_t* red, const std::uint8_t* green,
                  const std::uint8_t* blue, const std::uint8_t* cov, std::size_t w,
                  const std::uint8_t* background)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128i colour;
    if (background != nullptr) {
        std::uint32_t word;
        std::memcpy(&word, background, 4);
        colour = _mm_set1_epi32(std::int32_t(word));
    }
    for (; i + kBlock <= w; i += kBlock) {
        compositeBlock(d + 4 * i, red + i, green + i, blue + i, cov + i, wholeBlockCoverage(cov + i),
                       background != nullptr ? &colour : nullptr);
    }
#endif
    for (; i < w; i += kBlock) {
        const std::size_t n = std::min(kBlock, w - i);
        if (background != nullptr)
            fillPixels(d + 4 * i, background, n);
        switch (blockCoverage(cov + i, n)) {
        case BlockCoverage::Full:
            putOpaque(d + 4 * i, red + i, green + i, blue + i, n);
            break;
        case BlockCoverage::None:
            break;
        case BlockCoverage::Mixed:
            for (std::size_t j = i; j < i + n; ++j)
                putPixel(d + 4 * j, red[j], green[j], blue[j], cov[j]);
            break;
        }
    }
}

class PsdImporter final : public ImporterInstance {
public:
    explicit PsdImporter(std::unique_ptr<psd::Document> doc) : doc_(std::move(doc)) {}

    bool setDestination(GraphicsPort* port) override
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

    bool pixelAspectRatio(double& out) override
    {
        const std::optional<double> ratio = doc_->pixelAspectRatio();
        if (ratio) {
            out = *ratio;
        }
        return ratio.has_value();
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
        return selected_ == 1 ? drawMerged() : drawLayer(*doc_->layerForImage(selected_), nullptr);
    }

    bool drawOver(std::uint32_t argb) override
    {
        if (!port_ || !port_->pixMap.baseAddr)
            return ok(false, "no destination was given");
        PixelMap& pm = port_->pixMap;
        if (selected_ != 1 && pm.pixelSize == 32) {
            const std::uint8_t pixel[4] = {std::uint8_t(argb >> 24), std::uint8_t(argb >> 16),
                                           std::uint8_t(argb >> 8), std::uint8_t(argb)};
            if (drawLayer(*doc_->layerForImage(selected_), pixel))
                return true;
            const std::string why = lastError_;
            fillMap(pm, argb);   // as a fill before a failed draw leaves it
            return ok(false, why);
        }
        fillMap(pm, argb);
        return draw();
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

    // Every pixel of the map in one colour.
    static void fillMap(PixelMap& pm, std::uint32_t argb)
    {
        for (int y = 0; y < pm.height(); ++y)
            for (int x = 0; x < pm.width(); ++x)
                writePixelArgb(pm, x, y, argb);
    }

    // The 32-bit map's rows top .. bottom - 1, columns left .. right - 1 (the map's own
    // coordinates) in the colour of `pixel`.
    static void fillArea(PixelMap& pm, const std::uint8_t* pixel, int top, int left, int bottom, int right)
    {
        for (int y = top; y < bottom; ++y)
            if (left < right)
                fillPixels(pm.baseAddr + std::ptrdiff_t(y) * pm.rowBytes + 4 * std::ptrdiff_t(left), pixel,
                           std::size_t(right - left));
    }

    // With `background` (a 32-bit pixel's bytes; the map is 32-bit), the layer is drawn over that
    // colour, every pixel of the map written once, and nothing is written when it cannot be drawn.
    bool drawLayer(const psd::LayerRecord& r, const std::uint8_t* background)
    {
        PixelMap& pm = port_->pixMap;
        const Span s = overlap(r.rect, doc_->header(), pm);
        if (s.empty()) {
            if (background != nullptr)
                fillArea(pm, background, 0, 0, pm.height(), pm.width());
            return ok(true, "");   // nothing of the layer lies on the canvas
        }
        // Only the part that is drawn is decoded into memory.
        const psd::PsdRect clip{std::int32_t(s.top), std::int32_t(s.left), std::int32_t(s.bottom),
                                std::int32_t(s.right)};
        std::string error;
        psd::LayerPlanes planes;
        if (!doc_->decodeLayerPlanes(r, psd::threadScratch(psd::Scratch::Pixels), planes, error, &clip))
            return ok(false, error);
        int maskCount = 0;
        for (bool real : {false, true}) {
            if (doc_->decodeMask(r, real, masks_[maskCount], error, &clip))
                ++maskCount;
            else if (!error.empty())
                return ok(false, error);
        }
        const std::size_t w = std::size_t(clip.right - clip.left);
        // Layer opacity and fill opacity, 0 .. 255 * 255.
        const std::uint64_t k = std::uint64_t{r.opacity} * r.fillOpacity;
        // The coverage of a pixel wherever every mask shows fully: a table over its alpha.
        std::uint8_t coverage[256];
        for (unsigned v = 0; v < 256; ++v)
            coverage[v] = std::uint8_t((v * k + kDen / 2) / kDen);
        maskRows_.resize(std::size_t(maskCount) * w);
        coverageRow_.resize(w);
        const std::size_t planeSize = w * std::size_t(clip.bottom - clip.top);
        const int mx0 = int(s.left - pm.bounds.left);
        if (background != nullptr) {
            // Around the layer's part of the map: the colour alone.
            const int top = int(s.top - pm.bounds.top);
            const int bottom = int(s.bottom - pm.bounds.top);
            const int right = int(s.right - pm.bounds.left);
            fillArea(pm, background, 0, 0, top, pm.width());
            fillArea(pm, background, bottom, 0, pm.height(), pm.width());
            fillArea(pm, background, top, 0, bottom, mx0);
            fillArea(pm, background, top, right, bottom, pm.width());
        }
        for (std::int64_t y = s.top; y < s.bottom; ++y) {
            const std::size_t at = std::size_t(y - s.top) * w;
            const std::uint8_t* red = planes.plane(0) + at;
            const std::uint8_t* green = red + planeSize;
            const std::uint8_t* blue = green + planeSize;
            const std::uint8_t* alpha = blue + planeSize;

            for (int m = 0; m < maskCount; ++m)
                maskRow(masks_[m], y, s.left, w, maskRows_.data() + std::size_t(m) * w);
            const std::uint8_t* cov =
                rowCoverage(alpha, maskRows_.data(), maskCount, w, k, coverage, coverageRow_.data());

            const int my = int(y - pm.bounds.top);
            if (pm.pixelSize == 32) {
                compositeRow(pm.baseAddr + std::ptrdiff_t(my) * pm.rowBytes + 4 * std::ptrdiff_t(mx0), red,
                             green, blue, cov, w, background);
                continue;
            }
            for (std::size_t i = 0; i < w; ++i) {
                const unsigned a = cov[i];
                if (a == 0)
                    continue;
                const int mx = mx0 + int(i);
                const std::uint32_t dst = readPixelArgb(pm, mx, my);
                const std::uint32_t out = std::uint32_t{blend(255, dst >> 24, a)} << 24 |
                                          std::uint32_t{blend(red[i], (dst >> 16) & 0xFF, a)} << 16 |
                                          std::uint32_t{blend(green[i], (dst >> 8) & 0xFF, a)} << 8 |
                                          blend(blue[i], dst & 0xFF, a);
                writePixelArgb(pm, mx, my, out);
            }
        }
        return ok(true, "");
    }

    // The reused buffers of drawLayer: the layer's masks, one row of each mask and the
    // coverage of one row (the layer's planes are the thread's scratch).
    psd::MaskPlane masks_[2];
    std::vector<std::uint8_t> maskRows_;
    std::vector<std::uint8_t> coverageRow_;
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
