#include "imaging/bmp_exporter.h"

#include <cerrno>
#include <cstring>

#include <QImage>
#include <QImageWriter>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "imaging/file_spec.h"

namespace kestrel {

namespace {

constexpr int kExportFailed = 1;

// The pixel map as a 24-bit RGB picture; alpha is dropped.
QImage toRgbImage(const PixelMap& pm)
{
    QImage image(pm.width(), pm.height(), QImage::Format_RGB888);
    if (image.isNull())
        return image;
    // 72 dpi in both resolution fields, whatever the screen or Qt's default says.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    for (int y = 0; y < pm.height(); ++y) {
        std::uint8_t* out = image.scanLine(y);
        if (pm.pixelSize == 32) {
            const std::uint8_t* in = pm.baseAddr + static_cast<std::ptrdiff_t>(y) * pm.rowBytes;
            for (int x = 0; x < pm.width(); ++x, in += 4, out += 3) {
                out[0] = in[1];
                out[1] = in[2];
                out[2] = in[3];
            }
        } else {
            for (int x = 0; x < pm.width(); ++x, out += 3) {
                const std::uint32_t argb = readPixelArgb(pm, x, y);
                out[0] = static_cast<std::uint8_t>(argb >> 16);
                out[1] = static_cast<std::uint8_t>(argb >> 8);
                out[2] = static_cast<std::uint8_t>(argb);
            }
        }
    }
    return image;
}

class BmpExporter final : public GraphicsExporterInstance {
public:
    int setInputOffscreen(GraphicsPort* port) override
    {
        input_ = pixelMapOf(port);
        return input_ ? 0 : kExportFailed;
    }

    int setInputPixelMap(PixelMapHandle pixelMap) override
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

        const QImage image = toRgbImage(*input_);
        if (image.isNull())
            return fail("could not make a picture of " + std::to_string(input_->width()) + " x " +
                        std::to_string(input_->height()) + " pixels to write \"" +
                        name.toStdString() + "\"");

        // Encoded in memory first, so that the file is opened only for one complete write.
        // A plain truncating write, not a rename of a temporary file: no forced sync per file,
        // and the name keeps pointing where it pointed (a link stays a link).
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        if (!writer.write(image))
            return fail("cannot write \"" + name.toStdString() + "\": " +
                        writer.errorString().toStdString());
        buffer.close();

        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail("cannot create \"" + name.toStdString() + "\": " +
                        file.errorString().toStdString());
        // A write cut short by a full disk leaves the file's message at "Unknown error": the
        // system's reason is kept from errno, which the failed write set.
        errno = 0;
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        const int code = errno;
        const QString reason = !written && code != 0 ? QString::fromLocal8Bit(std::strerror(code))
                                                     : file.errorString();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            // A partly written picture is worse than none: take it away (a link is left alone).
            if (!QFileInfo(name).isSymLink())
                file.remove();
            return fail("cannot write \"" + name.toStdString() + "\": " + reason.toStdString());
        }
        if (bytesWritten)
            *bytesWritten = static_cast<unsigned long>(bytes.size());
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
