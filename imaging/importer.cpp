/*
 * Opens a layered design file and wraps the resulting importer for callers. ImageImporter tries to
 * open the file once, in its constructor, and keeps either the instance or the reason for failure.
 * Later calls go straight to the instance and fail quietly when there is none.
 */
#include "imaging/importer.h"

#include "imaging/image_importer.h"
#include "imaging/psd_importer.h"

namespace kestrel {

bool openImporterForFile(const FileSpec& spec, std::unique_ptr<ImporterInstance>& instance,
                         std::string* reason)
{
    // Drops any importer the caller still held, so a failed open cannot leave an old one behind.
    instance.reset();
    std::string why;
    if (spec.empty()) {
        why = "no design file was named";
    } else {
        instance = openPsdImporter(spec, why);
        // Guarantees a failure has some text even when the opener gave none.
        if (!instance && why.empty())
            why = "the file cannot be read as a layered picture";
    }
    // Cleared on success, so text left in why by the opener does not reach the caller.
    if (reason)
        *reason = instance ? std::string() : why;
    return instance != nullptr;
}

ImageImporter::ImageImporter(const FileSpec& designFile)
{
    // A local is needed because instance_ points to the base class and cannot bind to the opener's
    // reference parameter. component_ stays null, as the registry is not involved.
    std::unique_ptr<ImporterInstance> instance;
    if (openImporterForFile(designFile, instance, &openError_))
        instance_ = std::move(instance);
}

ImageImporter::~ImageImporter() = default;

ImporterInstance* ImageImporter::importer() const
{
    // Only importer instances are ever stored here.
    return static_cast<ImporterInstance*>(instance_.get());
}

bool ImageImporter::isOpen() const
{
    return instance_ != nullptr;
}

bool ImageImporter::draw()
{
    ImporterInstance* i = importer();
    return i && i->draw();
}

bool ImageImporter::drawOver(std::uint32_t argb)
{
    ImporterInstance* i = importer();
    return i && i->drawOver(argb);
}

bool ImageImporter::setDestination(GraphicsPort* port)
{
    ImporterInstance* i = importer();
    return i && i->setDestination(port);
}

bool ImageImporter::naturalBounds(Rect16& out)
{
    ImporterInstance* i = importer();
    return i && i->naturalBounds(out);
}

bool ImageImporter::pixelAspectRatio(double& out)
{
    ImporterInstance* i = importer();
    return i && i->pixelAspectRatio(out);
}

std::uint32_t ImageImporter::imageCount()
{
    ImporterInstance* i = importer();
    return i ? i->imageCount() : 0;
}

bool ImageImporter::selectImage(std::uint32_t index)
{
    ImporterInstance* i = importer();
    return i && i->selectImage(index);
}

bool ImageImporter::imageInfo(std::uint32_t index, ImageInfo& out)
{
    ImporterInstance* i = importer();
    return i && i->imageInfo(index, out);
}

std::string ImageImporter::errorMessage() const
{
    ImporterInstance* i = importer();
    // Once a file is open, errors come from the importer; openError_ matters only when opening
    // failed.
    return i ? i->lastError() : openError_;
}

}  // namespace kestrel
