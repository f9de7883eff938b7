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

bool maskShowsSource(const PixelMap& mask, const std::uint8_t* maskRow, int y, int x)
{
    switch (mask.pixelSize) {
    case 1:
        return (maskRow[x >> 3] >> (7 - (x & 7))) & 1;   // a set bit is black
    case 8:
        return maskRow[x] < 128;
    case 32:
        return grayOf(pixelColor(maskRow + 4 * x)) < 128;
    default:
        return grayOf(readPixelArgb(mask, x, y) & 0xFFFFFFu) < 128;
    }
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
    if (first >= last)
        return;

    const int memX0 = dx0 - dst->bounds.left;   // memory column of sx[0]
    const bool sameWidth = rectWidth(srcRect) == dW;
    const std::size_t srcRowBytes = static_cast<std::size_t>(src->rowBytes);
    const std::size_t dstRowBytes = static_cast<std::size_t>(dst->rowBytes);

    for (int j = 0; j < dy1 - dy0; ++j) {
        const int syj = sy[static_cast<std::size_t>(j)];
        if (syj < 0)
            continue;
        const int memY = dy0 + j - dst->bounds.top;
        const std::uint8_t* srow = src->baseAddr + static_cast<std::size_t>(syj) * srcRowBytes;
        std::uint8_t* drow = dst->baseAddr + static_cast<std::size_t>(memY) * dstRowBytes;
        const std::uint8_t* mrow = nullptr;
        const int myj = mask ? my[static_cast<std::size_t>(j)] : -1;
        if (mask) {
            if (myj < 0)
                continue;
            mrow = mask->baseAddr + static_cast<std::size_t>(myj) * static_cast<std::size_t>(mask->rowBytes);
        }

        if (!mask && src->pixelSize == 32 && dst->pixelSize == 32 && sameWidth) {
            const int s0 = sx[static_cast<std::size_t>(first)];
            std::memmove(drow + 4 * (memX0 + first), srow + 4 * s0,
                         4 * static_cast<std::size_t>(last - first));
            continue;
        }
        for (int i = first; i < last; ++i) {
            if (mask) {
                const int mxi = mx[static_cast<std::size_t>(i)];
                if (mxi < 0 || !maskShowsSource(*mask, mrow, myj, mxi))
                    continue;
            }
            const int s = sx[static_cast<std::size_t>(i)];
            const int d = memX0 + i;
            if (src->pixelSize == 32 && dst->pixelSize == 32) {
                std::memcpy(drow + 4 * d, srow + 4 * s, 4);
            } else if (src->pixelSize == 8 && dst->pixelSize == 32) {
                const std::uint8_t g = srow[s];
                std::uint8_t* p = drow + 4 * d;
                p[0] = 0xFF;
                p[1] = g;
                p[2] = g;
                p[3] = g;
            } else {
                writePixelArgb(*dst, d, memY, readPixelArgb(*src, s, syj));
            }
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
