/*
 * Draws a page's menu frame and its three subpicture states once, then saves them in stages: the
 * kit's pictures and spumux file, the letterbox set of a 16:9 page and, when a screens folder is
 * given, the page as it looks on a screen. Later stages reuse the pictures of the first, so kit
 * and screens show the same page. The first file that cannot be written ends the run with false;
 * files saved before it stay.
 */
#include "dvd/page_kit.h"

#include <QString>

#include "dvd/picture_io.h"
#include "dvd/kit_names.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

bool writePageKit(const PageKitInput& in, const std::filesystem::path& kit,
                  const std::filesystem::path* screens, Problems& problems, std::string& error)
{
    QImage frame = composeMenuFrame(*in.design, *in.pictures, *in.thumbnails, *in.texts, in.number, problems);
    const QImage normal = statePicture(*in.slotMap, *in.design, 1);
    const QImage select = statePicture(*in.slotMap, *in.design, 2);
    const QImage active = statePicture(*in.slotMap, *in.design, 3);
    QImage discNormal = normal;
    // With the Normal state blended into the frame, the subpicture's own Normal picture has to be
    // transparent, or the state would be drawn twice. From here on discNormal is used in place of
    // normal; select and active stay as drawn.
    if (in.bakeNormal) {
        frame = blendOver(frame, normal);
        discNormal = transparentPicture(frame.width(), frame.height());
    }
    const StatePictureNames names = statePictureNames(in.number);
    if (!savePng(frame, kit / menuPictureName(in.number), error) || !savePng(discNormal, kit / names.normal, error) ||
        !savePng(select, kit / names.select, error) || !savePng(active, kit / names.active, error) ||
        !saveText(spumuxXml(*in.disc, names, in.discFrame), kit / spumuxXmlName(in.number, SubpictureStream::Main),
                  error)) {
        return false;
    }
    const bool wide = in.discFrame.aspect == DisplayAspect::Wide16x9;
    // The letterbox view: the rows of every state picture at three quarters of the height.
    const StatePictureNames boxNames = letterboxPictureNames(in.number);
    // Taken from discNormal, so that a baked Normal state is not drawn again by the letterbox
    // stream.
    const QImage boxNormal = letterboxRows(discNormal);
    const QImage boxSelect = letterboxRows(select);
    const QImage boxActive = letterboxRows(active);
    if (wide && (!savePng(boxNormal, kit / boxNames.normal, error) || !savePng(boxSelect, kit / boxNames.select, error) ||
                 !savePng(boxActive, kit / boxNames.active, error) ||
                 !saveText(spumuxXml(*in.disc, boxNames, in.discFrame, true),
                           kit / spumuxXmlName(in.number, SubpictureStream::Letterbox), error))) {
        return false;
    }
    // The kit is complete here. The screens below highlight the first button, so the page must
    // have at least one.
    if (screens == nullptr) {
        return true;
    }
    // On a screen: the first button highlighted, as on arrival at the page.
    const Rect16 first = in.disc->buttons.front().rect;
    const auto shape = [wide](const QImage& screen) { return wide ? displayShape(screen, true) : screen; };
    // The file names are those of the kit's state pictures: screens must be another folder than
    // kit, or these would overwrite them.
    if (!savePng(shape(screenPicture(frame, discNormal, QImage(), first)), *screens / names.normal, error) ||
        !savePng(shape(screenPicture(frame, discNormal, select, first)), *screens / names.select, error) ||
        !savePng(shape(screenPicture(frame, discNormal, active, first)), *screens / names.active, error)) {
        return false;
    }
    if (!wide) {
        return true;
    }
    // The player letterboxes the menu video smoothly; the subpicture stream is the one drawn for it.
    const QImage boxFrame = letterboxFrame(frame);
    const Rect16 boxFirst = in.disc->buttons.front().letterbox;
    // Expects a state picture already in letterbox rows, to match boxFrame and boxFirst.
    const auto box = [&](const QImage& state) {
        return displayShape(screenPicture(boxFrame, boxNormal, state, boxFirst), false);
    };
    return savePng(box(QImage()), *screens / (boxNames.normal), error) &&
           savePng(box(boxSelect), *screens / (boxNames.select), error) &&
           savePng(box(boxActive), *screens / (boxNames.active), error);
}

}  // namespace kestrel::dvd
