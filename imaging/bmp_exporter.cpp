#include "imaging/bmp_exporter.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <QFile>
#include <QFileInfo>
#include <QString>

#include "imaging/file_spec.h"
#include "imaging/overwrite.h"
#include "imaging/psd/grow_buffer.h"

namespace kestrel {

namespace {

constexpr int kExportFailed = 1;

// A 24-bit uncompressed BMP: the 14-byte file header, the 40-byte info header, then the rows
// from the bottom up, three bytes a pixel (blue, green, red), each row padded with zeros to a
// multiple of four bytes.
constexpr std::size_t kHeaderSize = 54;
// 72 pixels per inch, in pixels per metre, across and down.
constexpr std::uint32_t kPixelsPerMetre = 2835;

void put16(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* at, std::uint32_t v)
{
    put16(at, v);
    put16(at + 2, v >> 16);
}

void putHeader(std::uint8_t* h, std::uint32_t width, std::uint32_t height, std::uint32_t imageSize)
{
    std::memset(h, 0, kHeaderSize);
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<std::uint32_t>(kHeaderSize) + imageSize);   // file size
    put32(h + 10, static_cast<std::uint32_t>(kHeaderSize));              // where the pixels start
    put32(h + 14, 40);                                                   // info header size
    put32(h + 18, width);
    put32(h + 22, height);                                               // positive: bottom up
    put16(h + 26, 1);                                                    // planes
    put16(h + 28, 24);                                                   // bits per pixel
    put32(h + 30, 0);                                                    // uncompressed
    put32(h + 34, imageSize);
    put32(h + 38, kPixelsPerMetre);
    put32(h + 42, kPixelsPerMetre);
    // Colours used and important: 0.
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four pixels at a time with SSSE3's byte shuffle, on the processors that have it (nearly all
// in use; the rest take the word at a time below). Every store of 16 bytes lies inside the
// row's own pixel bytes: its last four are the next pixel's, written again after it.
__attribute__((target("ssse3"))) int encodePixelsSsse3(const std::uint8_t* in, int width, std::uint8_t* out)
{
    const __m128i order = _mm_setr_epi8(3, 2, 1, 7, 6, 5, 11, 10, 9, 15, 14, 13, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= width; x += 4, in += 16, out += 12) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(pixels, order));
    }
    return x;
}

bool hasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// One row of 32-bit pixels (alpha, red, green, blue) as blue, green, red; alpha is dropped.
void encodeRow32(const std::uint8_t* in, int width, std::uint8_t* out)
{
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasSsse3()) {
        x = encodePixelsSsse3(in, width, out);
        in += 4 * x;
        out += 3 * x;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // The pixel as a word A | R << 8 | G << 16 | B << 24, byte-swapped, holds B, G, R in
        // its first three bytes; its fourth byte is overwritten by the next pixel.
        for (; x + 1 < width; ++x, in += 4, out += 3) {
            std::uint32_t v;
            std::memcpy(&v, in, 4);
            v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
            std::memcpy(out, &v, 4);
        }
    }
    for (; x < width; ++x, in += 4, out += 3) {
        out[0] = in[3];
        out[1] = in[2];
        out[2] = in[1];
    }
}

// The same for a map of any other depth.
void encodeRowAny(const PixelMap& pm, int y, std::uint8_t* out)
{
    for (int x = 0; x < pm.width(); ++x, out += 3) {
        const std::uint32_t argb = readPixelArgb(pm, x, y);
        out[0] = static_cast<std::uint8_t>(argb);
        out[1] = static_cast<std::uint8_t>(argb >> 8);
        out[2] = static_cast<std::uint8_t>(argb >> 16);
    }
}

// The encoded file, valid until the thread's scratch is next used; empty when there is no
// memory for it.
std::span<const std::uint8_t> encodeBmp(const PixelMap& pm)
{
    const std::uint64_t width = static_cast<std::uint64_t>(pm.width());
    const std::uint64_t height = static_cast<std::uint64_t>(pm.height());
    const std::uint64_t rowSize = (width * 3 + 3) / 4 * 4;
    const std::uint64_t imageSize = rowSize * height;
    if (imageSize > 0xFFFFFFFFu - kHeaderSize || kHeaderSize + imageSize > SIZE_MAX)
        return {};
    const std::size_t size = static_cast<std::size_t>(kHeaderSize + imageSize);
    // The thread's scratch, where layers are decoded for drawing: memory that is written
    // already. Every byte of the file is written below.
    std::uint8_t* file = nullptr;
    try {
        file = psd::threadScratch(psd::Scratch::Pixels).reserve(size);
    } catch (const std::bad_alloc&) {
        return {};
    }
    putHeader(file, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
              static_cast<std::uint32_t>(imageSize));
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < pm.height(); ++y) {
        std::uint8_t* out = file + kHeaderSize + static_cast<std::size_t>(pm.height() - 1 - y) * rowSize;
        if (pm.pixelSize == 32)
            encodeRow32(pm.baseAddr + static_cast<std::ptrdiff_t>(y) * pm.rowBytes, pm.width(), out);
        else
            encodeRowAny(pm, y, out);
        std::memset(out + pixelBytes, 0, static_cast<std::size_t>(rowSize) - pixelBytes);
    }
    return {file, size};
}

class BmpExporter final : public GraphicsExporterInstance {
public:
    int setInputOffscreen(GraphicsPort* port) override
    {
        input_ = pixelMapOf(port);
        return input_ ? 0 : kExportFailed;
    }

    int setInputPixelMap(PixelMap* pixelMap) override
    {
        input_ = pixelMap;
        return input_ ? 0 : kExportFailed;
    }

    int setOutputFile(const FileSpec& spec) override
    {
        output_ = spec;
        return spec.empty() ? kExportFailed : 0;
    }

    int doExport(unsigned long* bytesWritten) override
    {
        if (bytesWritten)
            *bytesWritten = 0;
        error_.clear();
        if (!input_ || !input_->baseAddr || input_->width() <= 0 || input_->height() <= 0)
            return fail("there is no picture to write");
        if (output_.empty())
            return fail("no output file was named");
        const QString name = QString::fromStdString(pathToUtf8(output_.path));

        // Encoded in memory first, so that the file is opened only for one complete write.
        // Written over in place (imaging/overwrite.h), not a rename of a temporary file: no
        // forced sync per file, and the name keeps pointing where it pointed.
        const std::span<const std::uint8_t> bytes = encodeBmp(*input_);
        if (bytes.empty())
            return fail("could not make a picture of " + std::to_string(input_->width()) + " x " +
                        std::to_string(input_->height()) + " pixels");

        QFile file(name);
        // Unbuffered: the picture goes to the system in one write.
        if (!openToOverwrite(file))
            return fail(file.errorString().toStdString());
        // A write cut short by a full disk leaves the file's message at "Unknown error": the
        // system's reason is kept from errno, which the failed write set.
        errno = 0;
        const qint64 size = static_cast<qint64>(bytes.size());
        const bool written =
            file.write(reinterpret_cast<const char*>(bytes.data()), size) == size && file.flush() &&
            cutToLength(file, size);
        const int code = errno;
        const QString reason = !written && code != 0 ? QString::fromLocal8Bit(std::strerror(code))
                                                     : file.errorString();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            // A partly written picture is worse than none: take it away (a link is left alone).
            if (!QFileInfo(name).isSymLink())
                file.remove();
            return fail(reason.toStdString());
        }
        if (bytesWritten)
            *bytesWritten = static_cast<unsigned long>(size);
        return 0;
    }

    std::string lastError() const override { return error_; }

private:
    int fail(std::string reason)
    {
        error_ = std::move(reason);
        return kExportFailed;
    }

    PixelMap* input_ = nullptr;
    FileSpec output_;
    std::string error_;
};

}  // namespace

std::unique_ptr<GraphicsExporterInstance> makeBmpExporter()
{
    return std::make_unique<BmpExporter>();
}

}  // namespace kestrel
