#include "ui/preview/area_scaling.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kestrel {

namespace {

// The source pixels under one destination pixel: `count` of them from `first`, their weights
// from `weights[offset]`.
struct Span {
    int first = 0;
    int count = 0;
    std::size_t offset = 0;
};

// How n destination pixels cover m source pixels along one axis. Lengths are counted in units
// of 1/n of a source pixel (= 1/m of a destination pixel): destination pixel d spans
// [d * m, (d + 1) * m) and source pixel s spans [s * n, (s + 1) * n), so each weight is a whole
// number and the weights of one destination pixel add up to m.
void coverage(int m, int n, std::vector<Span>& spans, std::vector<std::uint32_t>& weights)
{
    spans.assign(static_cast<std::size_t>(n), Span{});
    weights.clear();
    for (int d = 0; d < n; ++d) {
        const std::int64_t begin = std::int64_t{d} * m;
        const std::int64_t end = begin + m;
        const int first = static_cast<int>(begin / n);
        const int last = static_cast<int>((end - 1) / n);   // inclusive
        spans[static_cast<std::size_t>(d)] = {first, last - first + 1, weights.size()};
        for (int s = first; s <= last; ++s) {
            const std::int64_t lo = std::max(begin, std::int64_t{s} * n);
            const std::int64_t hi = std::min(end, std::int64_t{s + 1} * n);
            weights.push_back(static_cast<std::uint32_t>(hi - lo));
        }
    }
}

bool fitsIn(const Rect16& r, const PixelMap& pm)
{
    return !rectIsEmpty(r) && r.left >= pm.bounds.left && r.top >= pm.bounds.top &&
           r.right <= pm.bounds.right && r.bottom <= pm.bounds.bottom;
}

}  // namespace

void scaleByArea(const PixelMap& src, const Rect16& srcRect, PixelMap& dst, const Rect16& dstRect)
{
    if (src.pixelSize != 32 || dst.pixelSize != 32 || src.baseAddr == nullptr ||
        dst.baseAddr == nullptr || !fitsIn(srcRect, src) || !fitsIn(dstRect, dst)) {
        return;
    }
    const int sw = rectWidth(srcRect);
    const int sh = rectHeight(srcRect);
    const int dw = rectWidth(dstRect);
    const int dh = rectHeight(dstRect);

    std::vector<Span> columns;
    std::vector<Span> rows;
    std::vector<std::uint32_t> columnWeights;
    std::vector<std::uint32_t> rowWeights;
    coverage(sw, dw, columns, columnWeights);
    coverage(sh, dh, rows, rowWeights);

    // Every destination pixel's weights add up to sw * sh.
    const std::uint64_t total = std::uint64_t(sw) * std::uint64_t(sh);
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(dw) * 3);
    const int srcLeft = srcRect.left - src.bounds.left;
    const int srcTop = srcRect.top - src.bounds.top;
    for (int y = 0; y < dh; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const Span& row = rows[static_cast<std::size_t>(y)];
        for (int j = 0; j < row.count; ++j) {
            const std::uint64_t wy = rowWeights[row.offset + static_cast<std::size_t>(j)];
            const std::uint8_t* line = src.baseAddr +
                                       std::ptrdiff_t(srcTop + row.first + j) * src.rowBytes +
                                       std::ptrdiff_t(srcLeft) * 4;
            for (int x = 0; x < dw; ++x) {
                const Span& column = columns[static_cast<std::size_t>(x)];
                std::uint64_t r = 0;
                std::uint64_t g = 0;
                std::uint64_t b = 0;
                const std::uint8_t* p = line + std::ptrdiff_t(column.first) * 4;
                for (int i = 0; i < column.count; ++i, p += 4) {
                    const std::uint64_t wx = columnWeights[column.offset + static_cast<std::size_t>(i)];
                    r += wx * p[1];
                    g += wx * p[2];
                    b += wx * p[3];
                }
                std::uint64_t* sum = &sums[static_cast<std::size_t>(x) * 3];
                sum[0] += wy * r;
                sum[1] += wy * g;
                sum[2] += wy * b;
            }
        }
        std::uint8_t* out = dst.baseAddr +
                            std::ptrdiff_t(dstRect.top - dst.bounds.top + y) * dst.rowBytes +
                            std::ptrdiff_t(dstRect.left - dst.bounds.left) * 4;
        for (int x = 0; x < dw; ++x, out += 4) {
            const std::uint64_t* sum = &sums[static_cast<std::size_t>(x) * 3];
            out[0] = 0xFF;
            out[1] = static_cast<std::uint8_t>((sum[0] + total / 2) / total);
            out[2] = static_cast<std::uint8_t>((sum[1] + total / 2) / total);
            out[3] = static_cast<std::uint8_t>((sum[2] + total / 2) / total);
        }
    }
}

}  // namespace kestrel
