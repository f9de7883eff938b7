/*
 * Draws the design's images one after another into a single shared buffer, exports the bitmaps
 * from it, and writes the description's lines in between. Each picture has to be exported before
 * the next one is drawn over it. A picture that fails to draw does not stop the run: the names its
 * bitmaps would have had go into the log with the reason, and the description is still written.
 * The log gathers successes and failures and supplies both results at the end.
 */
#include "generate/generate.h"

#include "analysis/analyze.h"
#include "analysis/design_frame.h"
#include "analysis/image_roles.h"
#include "generate/image_export.h"
#include "generate/menu_description.h"
#include "generate/output_file.h"
#include "generate/output_log.h"
#include "generate/output_naming.h"
#include "generate/text_buffer.h"
#include "generate/thumbnails.h"
#include "imaging/image_importer.h"
#include "imaging/offscreen.h"

namespace kestrel {

namespace {

// Wherever an image leaves pixels untouched, this colour reaches the bitmaps.
constexpr std::uint32_t kLayerFill = 0x0000FFFF;   // alpha 0, cyan


// Draws image `index` into the layer buffer over the fill colour (every pixel of the buffer is
// written). False, with the reason, when the image could not be drawn: its bitmaps are then not
// written, and nothing reads the buffer before the next image is drawn.
bool drawImage(ImageImporter& importer, std::uint32_t index, std::string& reason)
{
    // Asked for each image, so a design that did not open gives this reason to every bitmap that
    // was due.
    if (!importer.isOpen()) {
        reason = "the design could not be read: " + importer.errorMessage();
        return false;
    }
    // Drawing is tried only after the selection succeeds, so the importer's message belongs to the
    // step that failed.
    if (!importer.selectImage(index) || !importer.drawOver(kLayerFill)) {
        reason = imageNotReadReason(index, importer.errorMessage());
        return false;
    }
    return true;
}

void recordNotDrawn(OutputLog& log, const TextBuffer& name, const std::string& reason)
{
    log.record(name.text(), false, reason);
}

void writeTextFile(const FileSpec& spec, const TextBuffer& name, const char* text, OutputLog& log)
{
    OutputFile file(spec);
    file.writeText(text);
    file.finish();
    // Asked after finish(), so that a failure met while finishing is counted too.
    log.record(name.text(), !file.failed(), file.errorMessage());
}

}  // namespace

std::vector<OutputFailure> generateMenuAssets(const FileSpec& designFile, const FileSpec& folder,
                                              MenuDesign& design)
{
    return generateMenuAssets(designFile, folder, design, nullptr);
}

std::vector<OutputFailure> generateMenuAssets(const FileSpec& designFile, const FileSpec& folder,
                                              MenuDesign& design, std::vector<std::string>* written)
{
    // An importer that did not open is passed on as it is: the text files are still attempted, and
    // the pictures are logged as failures.
    ImageImporter importer(designFile);
    return generateMenuAssets(importer, folder, design, written);
}

std::vector<OutputFailure> generateMenuAssets(ImageImporter& importer, const FileSpec& folder,
                                              MenuDesign& design, std::vector<std::string>* written)
{
    OutputLog log;
    std::string reason;

    // Every picture has the design's frame: 720 x 480 for NTSC, 720 x 576 for PAL.
    Rect16 frame;
    makeRect(frame, 0, 0, design.frame.width, design.frame.height);
    // The buffer can start unpainted because drawImage writes every pixel before anything is
    // exported from it.
    Offscreen layer(frame, 32, Offscreen::Start::Unpainted);

    // The group list: one line naming the one group file.
    {
        TextBuffer groupName;
        TextBuffer listName;
        groupFileName(1, groupName);
        groupListFileName(listName);
        // The group file's name with a newline is the whole content of the list, "GP1.txt\n";
        // listName is the file it goes into.
        groupName.append('\n');
        writeTextFile(outputFileSpec(folder, listName.text()), listName, groupName.text(), log);
    }

    TextBuffer descriptionName;
    groupFileName(1, descriptionName);
    // Stays open while the pictures are drawn and exported, and is therefore finished and logged
    // last.
    OutputFile description(outputFileSpec(folder, descriptionName.text()));
    {
        // The importer draws into this buffer from here on, and pixels is the exporters' view of
        // the same buffer.
        importer.setDestination(layer.port());
        PixelMap* const pixels = layer.pixelMap();
        TextBuffer name;

        if (drawImage(importer, kBackgroundImage, reason)) {
            exportBackground(folder, pixels, &log);
        } else {
            // The same naming function serves the export, so the log carries one name for this
            // file whether it was written or not.
            backgroundFileName(name);
            recordNotDrawn(log, name, reason);
        }
        // Written whether or not the picture was drawn; the order of these calls is the order of
        // the description.
        writeBackgroundLine(description);

        if (drawImage(importer, kSubpictureImage, reason)) {
            exportSubpicture(folder, pixels, &log);
        } else {
            subpictureFileName(name);
            recordNotDrawn(log, name, reason);
        }
        writeSubpictureLine(description);

        writeMainTextSettings(description, design);
        writeColorBlocks(description, design);
        writeMainAreas(description, design);

        const auto& buttons = design.buttonRegions.rects;
        if (drawImage(importer, kButtonArtImage, reason)) {
            exportButtonImages(folder, pixels, buttons, ButtonImageKind::Artwork, &log);
        } else {
            for (ButtonId id = 0; id < kButtonCount; ++id) {
                // The same test as in exportButtonImages: a button without area has no bitmap, so
                // it is not reported as failed.
                if (rectHasArea(buttons[id])) {
                    buttonArtFileName(id, name);
                    recordNotDrawn(log, name, reason);
                }
            }
        }
        if (drawImage(importer, kButtonMaskImage, reason)) {
            exportButtonImages(folder, pixels, buttons, ButtonImageKind::Mask, &log);
        } else {
            for (ButtonId id = 0; id < kButtonCount; ++id) {
                if (rectHasArea(buttons[id])) {
                    buttonMaskFileName(id, name);
                    recordNotDrawn(log, name, reason);
                }
            }
        }

        // A reference into the caller's design, so fitted rectangles remain there after the call.
        auto& thumbnails = design.thumbnailRegions.rects;
        if (drawImage(importer, kThumbnailMaskImage, reason)) {
            exportThumbnails(folder, pixels, thumbnails, &log);
        } else {
            // The description still names the fitted thumbnails.
            for (ButtonId id = 0; id < kButtonMain; ++id) {
                if (rectHasArea(thumbnails[id])) {
                    thumbnails[id] = fitThumbnailRect(thumbnails[id]);
                    thumbnailFileName(id, name);
                    recordNotDrawn(log, name, reason);
                }
            }
        }

        // Has to follow the thumbnail step, since the sections are written from the design with
        // its rectangles fitted.
        writeButtonSections(description, design);
    }
    description.finish();
    log.record(descriptionName.text(), !description.failed(), description.errorMessage());

    if (written != nullptr) {
        *written = std::move(log.written);
    }
    // A member of a local object is not moved by a plain return, so the move is spelled out.
    return std::move(log.failures);
}

}  // namespace kestrel
