#include "dvd/page_kit.h"

#include <QString>

#include "dvd/picture_io.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

std::string pageStem(int number) { return "page" + std::to_string(number); }

StatePictureNames statePictureNames(int number)
{
    const std::string stem = pageStem(number);
    return {stem + "-normal.png", stem + "-select.png", stem + "-active.png"};
}

bool writePageKit(const PageKitInput& in, const std::filesystem::path& kit,
                  const std::filesystem::path* screens, Problems& problems, std::string& error)
{
    const std::string stem = pageStem(in.number);
    QImage frame = composeMenuFrame(*in.design, *in.pictures, *in.thumbnails, *in.texts, in.number, problems);
    const QImage normal = statePicture(*in.slotMap, *in.design, 1);
    const QImage select = statePicture(*in.slotMap, *in.design, 2);
    const QImage active = statePicture(*in.slotMap, *in.design, 3);
    QImage discNormal = normal;
    if (in.bakeNormal) {
        frame = blendOver(frame, normal);
        discNormal = transparentPicture();
    }
    const StatePictureNames names = statePictureNames(in.number);
    if (!savePng(frame, kit / (stem + "-menu.png"), error) || !savePng(discNormal, kit / names.normal, error) ||
        !savePng(select, kit / names.select, error) || !savePng(active, kit / names.active, error) ||
        !saveText(spumuxXml(*in.disc, names), kit / (stem + "-spumux.xml"), error)) {
        return false;
    }
    if (screens == nullptr) {
        return true;
    }
    // On a screen: the first button highlighted, as on arrival at the page.
    const Rect16 first = in.disc->buttons.front().rect;
    return savePng(screenPicture(frame, discNormal, QImage(), first), *screens / (stem + "-normal.png"), error) &&
           savePng(screenPicture(frame, discNormal, select, first), *screens / (stem + "-select.png"), error) &&
           savePng(screenPicture(frame, discNormal, active, first), *screens / (stem + "-active.png"), error);
}

}  // namespace kestrel::dvd
