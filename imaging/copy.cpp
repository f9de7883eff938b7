#include "imaging/copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kestrel {

namespace {

// Nearest-neighbour sampling along one axis: for every destination index in [lo, hi) (memory
// coordinates of the destination) the memory index in the sampled map, or -1 outside it.
struct Axis {
    int lo = 0;
    int hi = 0;
    std::vector<int> index;
};

// Destination range [dstLo, dstHi) in port coordinates, already clipped to the destination
// rectangle and map; sampled rectangle [sLo, sLo + sLen) of a map whose bounds start at
// mapLo and span mapLen.
std::vector<int> sampleAxis(int dstLo, int dstHi, int dRectLo, int dLen, int sLo, int sLen,
                            int mapLo, int mapLen)
{
    std::vector<int> out(static_cast<std::size_t>(std::max(dstHi - dstLo, 0)));
    for (int d = dstLo; d < dstHi; ++d) {
        const long long s = sLo + (static_cast<long long>(d - dRectLo) * sLen) / dLen;
        const long long m = s - mapLo;
        out[static_cast<std::size_t>(d - dstLo)] = (m >= 0 && m < mapLen) ? static_cast<int>(m) : -1;
    }
    return out;
}

bool usableMap(const PixelMap* pm)
{
    return pm && pm->baseAddr && pm->width() > 0 && pm->height() > 0 &&
           (pm->pixelSize == 1 || pm->pixelSize == 8 || pm->pixelSize == 16 ||
            pm->pixelSize == 32);
}

// Luminance below 128 is black: 299 r + 587 g + 114 b + 500 < 128 * 1000.
inline bool darkRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return 299 * r + 587 * g + 114 * b + 500 < 128000;
}

// For the columns first .. last-1 of one destination row: 1 where the mask shows the source.
void maskRow(const PixelMap& mask, int y, const int* mx, int first, int last, std::uint8_t* show)
{
    const std::uint8_t* const row =
        mask.baseAddr + static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.rowBytes);
    switch (mask.pixelSize) {
    case 1:   // a set bit is black
        for (int i = first; i < last; ++i) {
            const int x = mx[i];
            show[i] = x >= 0 ? static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1) : 0;
        }
        break;
    case 8:
        for (int i = first; i < last; ++i) {
            const int x = mx[i];
            show[i] = x >= 0 && row[x] < 128;
        }
        break;
    case 32:
        for (int i = first; i < last; ++i) {
            const int x = mx[i];
            show[i] = x >= 0 && darkRgb(row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
        }
        break;
    default:
        for (int i = first; i < last; ++i) {
            const int x = mx[i];
            const std::uint32_t c = x >= 0 ? readPixelArgb(mask, x, y) : 0xFFFFFFu;
            show[i] = x >= 0 && darkRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        }
        break;
    }
}

// Calls copy(i) for the columns first .. last-1 that the mask row shows (all without a mask).
template <typename Copy>
void forEachShown(int first, int last, const std::uint8_t* show, Copy copy)
{
    if (!show) {
        for (int i = first; i < last; ++i)
            copy(i);
        return;
    }
    for (int i = first; i < last; ++i)
        if (show[i])
            copy(i);
}

// The copy shared by both entry points; mask may be null.
void copyThrough(const PixelMap* srcIn, const PixelMap* mask, PixelMap* dst, const Rect16& srcRect,
                 const Rect16& maskRect, const Rect16& dstRect)
{
    if (!usableMap(srcIn) || !usableMap(dst) || rectIsEmpty(srcRect) || rectIsEmpty(dstRect))
        return;
    if (mask && (!usableMap(mask) || rectIsEmpty(maskRect)))
        return;

    const int dx0 = std::max<int>(dstRect.left, dst->bounds.left);
    const int dx1 = std::min<int>(dstRect.right, dst->bounds.right);
    const int dy0 = std::max<int>(dstRect.top, dst->bounds.top);
    const int dy1 = std::min<int>(dstRect.bottom, dst->bounds.bottom);
    if (dx1 <= dx0 || dy1 <= dy0)
        return;

    // Copying within one map reads from a snapshot so that overlapping rectangles work.
    PixelMap snapshot;
    std::vector<std::uint8_t> snapshotBytes;
    const PixelMap* src = srcIn;
    if (srcIn->baseAddr == dst->baseAddr || (mask && mask->baseAddr == dst->baseAddr)) {
        const PixelMap* shared = srcIn->baseAddr == dst->baseAddr ? srcIn : mask;
        snapshot = *shared;
        const std::size_t size =
            static_cast<std::size_t>(shared->rowBytes) * static_cast<std::size_t>(shared->height());
        snapshotBytes.assign(shared->baseAddr, shared->baseAddr + size);
        snapshot.baseAddr = snapshotBytes.data();
        if (shared == srcIn)
            src = &snapshot;
        if (mask && mask->baseAddr == dst->baseAddr)
            mask = &snapshot;
    }

    const int dW = rectWidth(dstRect), dH = rectHeight(dstRect);
    const std::vector<int> sx = sampleAxis(dx0, dx1, dstRect.left, dW, srcRect.left,
                                           rectWidth(srcRect), src->bounds.left, src->width());
    const std::vector<int> sy = sampleAxis(dy0, dy1, dstRect.top, dH, srcRect.top,
                                           rectHeight(srcRect), src->bounds.top, src->height());
    std::vector<int> mx, my;
    if (mask) {
        mx = sampleAxis(dx0, dx1, dstRect.left, dW, maskRect.left, rectWidth(maskRect),
                        mask->bounds.left, mask->width());
        my = sampleAxis(dy0, dy1, dstRect.top, dH, maskRect.top, rectHeight(maskRect),
                        mask->bounds.top, mask->height());
    }

    // Columns whose source lies inside the source map form one run (the sampling is monotonic).
    int first = 0, last = static_cast<int>(sx.size());
    while (first < last && sx[static_cast<std::size_t>(first)] < 0)
        ++first;
    while (last > first && sx[static_cast<std::size_t>(last - 1)] < 0)
        --last;
    // Likewise the columns whose mask pixel lies inside the mask; the others keep dst.
    while (mask && first < last && mx[static_cast<std::size_t>(first)] < 0)
        ++first;
    while (mask && last > first && mx[static_cast<std::size_t>(last - 1)] < 0)
        --last;
    if (first >= last)
        return;

    const int memX0 = dx0 - dst->bounds.left;   // memory column of sx[0]
    const bool sameWidth = rectWidth(srcRect) == dW;
    // The common masked copy: 32-bit pictures through an 8-bit mask, nothing scaled.
    const bool plainMasked = mask && mask->pixelSize == 8 && src->pixelSize == 32 &&
                             dst->pixelSize == 32 && sameWidth && rectWidth(maskRect) == dW;
    const std::size_t srcRowBytes = static_cast<std::size_t>(src->rowBytes);
    const std::size_t dstRowBytes = static_cast<std::size_t>(dst->rowBytes);

    std::vector<std::uint8_t> show(mask ? sx.size() : 0);
    const std::uint8_t* showRow = mask ? show.data() : nullptr;
    const int* const sxp = sx.data();
    for (int j = 0; j < dy1 - dy0; ++j) {
        const int syj = sy[static_cast<std::size_t>(j)];
        if (syj < 0)
            continue;
        const int memY = dy0 + j - dst->bounds.top;
        const std::uint8_t* srow = src->baseAddr + static_cast<std::size_t>(syj) * srcRowBytes;
        std::uint8_t* drow = dst->baseAddr + static_cast<std::size_t>(memY) * dstRowBytes;
        if (mask) {
            const int myj = my[static_cast<std::size_t>(j)];
            if (myj < 0)
                continue;
            if (plainMasked) {
                const std::uint8_t* m = mask->baseAddr +
                                        static_cast<std::size_t>(myj) * static_cast<std::size_t>(mask->rowBytes) +
                                        mx[static_cast<std::size_t>(first)];
                const std::uint8_t* in = srow + 4 * sx[static_cast<std::size_t>(first)];
                std::uint8_t* out = drow + 4 * (memX0 + first);
                for (int n = last - first; n > 0; --n, ++m, in += 4, out += 4)
                    if (*m < 128)
                        std::memcpy(out, in, 4);
                continue;
            }
            maskRow(*mask, myj, mx.data(), first, last, show.data());
        }

        if (!mask && src->pixelSize == 32 && dst->pixelSize == 32 && sameWidth) {
            const int s0 = sx[static_cast<std::size_t>(first)];
            std::memmove(drow + 4 * (memX0 + first), srow + 4 * s0,
                         4 * static_cast<std::size_t>(last - first));
        } else if (src->pixelSize == 32 && dst->pixelSize == 32) {
            // Captured by value: byte stores cannot then alias the loop's own state.
            std::uint8_t* const out = drow + 4 * memX0;
            forEachShown(first, last, showRow, [=](int i) {
                std::memcpy(out + 4 * i, srow + 4 * sxp[i], 4);
            });
        } else if (!mask && src->pixelSize == 8 && dst->pixelSize == 32 && sameWidth) {
            const std::uint8_t* in = srow + sx[static_cast<std::size_t>(first)];
            std::uint8_t* out = drow + 4 * (memX0 + first);
            for (int n = last - first; n > 0; --n, ++in, out += 4) {
                out[0] = 0xFF;
                out[1] = *in;
                out[2] = *in;
                out[3] = *in;
            }
        } else if (src->pixelSize == 8 && dst->pixelSize == 32) {
            std::uint8_t* const out = drow + 4 * memX0;
            forEachShown(first, last, showRow, [=](int i) {
                const std::uint32_t g = srow[sxp[i]];
                const std::uint32_t argb = 0xFF000000u | g << 16 | g << 8 | g;
                const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(argb >> 24),
                                               static_cast<std::uint8_t>(argb >> 16),
                                               static_cast<std::uint8_t>(argb >> 8),
                                               static_cast<std::uint8_t>(argb)};
                std::memcpy(out + 4 * i, bytes, 4);
            });
        } else {
            forEachShown(first, last, showRow, [&](int i) {
                writePixelArgb(*dst, memX0 + i, memY,
                               readPixelArgb(*src, sx[static_cast<std::size_t>(i)], syj));
            });
        }
    }
}

}  // namespace

void copyPixels(const PixelMap* src, PixelMap* dst, const Rect16& srcRect, const Rect16& dstRect,
                int mode, const void* maskRegion)
{
    if (mode != 0 || maskRegion)
        return;   // only the plain copy exists
    copyThrough(src, nullptr, dst, srcRect, Rect16{}, dstRect);
}

void copyPixelsMasked(const PixelMap* src, const PixelMap* mask, PixelMap* dst,
                      const Rect16& srcRect, const Rect16& maskRect, const Rect16& dstRect)
{
    if (!mask)
        return;
    copyThrough(src, mask, dst, srcRect, maskRect, dstRect);
}

}  // namespace kestrel
