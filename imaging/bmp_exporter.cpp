#include "imaging/bmp_exporter.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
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

        // The file appears (or replaces the old one) only when it has been written whole.
        QSaveFile file(name);
        file.setDirectWriteFallback(true);
        if (!file.open(QIODevice::WriteOnly))
            return fail("cannot create \"" + name.toStdString() + "\": " +
                        file.errorString().toStdString());
        QImageWriter writer(&file, "bmp");
        if (!writer.write(image)) {
            const std::string reason = writer.errorString().toStdString();
            file.cancelWriting();
            return fail("cannot write \"" + name.toStdString() + "\": " + reason);
        }
        const qint64 size = file.size();
        if (!file.commit())
            return fail("cannot write \"" + name.toStdString() + "\": " +
                        file.errorString().toStdString());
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
