#include "dvd/disc_kit.h"

#include <QImageReader>
#include <QString>

#include <system_error>

#include "core/exit_status.h"
#include "dvd/authoring_xml.h"
#include "dvd/page_kit.h"
#include "dvd/picture_io.h"
#include "dvd/placeholder.h"
#include "dvd/tool_calls.h"
#include "generate/generate.h"
#include "generate/output_naming.h"
#include "generate/output_report.h"
#include "generate/text_buffer.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

std::string path(const fs::path& p) { return pathToUtf8(p); }

// The names of the files a menu description names, with itself and the group list.
std::vector<std::string> assetNames(const MenuDesign& design)
{
    std::vector<std::string> names = {"GP1.txt", "GroupList.txt", "DSC_BG.bmp", "DSC_SP.bmp"};
    TextBuffer name;
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        if (rectHasArea(design.buttonRegions.rects[id])) {
            buttonArtFileName(id, name);
            names.emplace_back(name.text());
            buttonMaskFileName(id, name);
            names.emplace_back(name.text());
        }
    }
    for (ButtonId id = 0; id < kButtonMain; ++id) {
        if (rectHasArea(design.thumbnailRegions.rects[id]) && rectHasArea(design.buttonRegions.rects[id])) {
            thumbnailFileName(id, name);
            names.emplace_back(name.text());
        }
    }
    return names;
}

ScriptLine scriptLine(const ToolCall& call)
{
    ScriptLine line;
    line.call = call;
    line.comment = call.what;
    return line;
}

}  // namespace

bool KitWriter::savePng(const QImage& image, const fs::path& file)
{
    std::string problem;
    if (!dvd::savePng(image, file, problem)) {
        report_.error(problem);
        return false;
    }
    return true;
}

bool KitWriter::saveText(const std::string& text, const fs::path& file)
{
    std::string problem;
    if (!dvd::saveText(text, file, problem)) {
        report_.error(problem);
        return false;
    }
    return true;
}

int KitWriter::writePages()
{
    if (!makeFolders() || !writePageAssets()) {
        return kExitOutputFailed;
    }
    mapPageSlots();
    return kExitOk;
}

bool KitWriter::makeFolders()
{
    const auto make = [this](const fs::path& folder) {
        std::error_code code;
        fs::create_directories(folder, code);
        if (code || !fs::is_directory(folder, code)) {
            report_.error(path(folder) + ": the folder cannot be made: " +
                          (code ? code.message() : std::string("it is not a folder")));
            return false;
        }
        return true;
    };
    for (const fs::path& folder : {places_.out, places_.kit, places_.logs, places_.screens}) {
        if (!make(folder)) {
            return false;
        }
    }
    if (!places_.iso.empty() && !options_.kitOnly && !make(places_.iso.parent_path())) {
        return false;
    }
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (!make(places_.out / pageFolderName(int(i + 1)))) {
            return false;
        }
    }
    return true;
}

bool KitWriter::writePageAssets()
{
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        PageInput& page = pages_[i];
        const fs::path folder = places_.out / pageFolderName(int(i + 1));
        report_.progress("page " + std::to_string(i + 1) + ": " + page.source + " -> " + path(folder));
        if (page.folder) {
            std::error_code code;
            if (fs::equivalent(page.sourcePath, folder, code)) {
                continue;
            }
            for (const std::string& name : assetNames(page.design)) {
                const fs::path from = page.sourcePath / name;
                if (name == "GroupList.txt" && !fs::exists(from, code)) {
                    if (!saveText("GP1.txt\n", folder / name)) {
                        return false;
                    }
                    continue;
                }
                fs::copy_file(from, folder / name, fs::copy_options::overwrite_existing, code);
                if (code) {
                    report_.error(notWrittenLine(path(folder / name), code.message()));
                    return false;
                }
            }
            continue;
        }
        FileSpec designSpec;
        pathToFileSpec(page.source, designSpec);
        const FileSpec folderSpec{folder};
        const std::vector<OutputFailure> failures = generateMenuAssets(designSpec, folderSpec, page.design);
        for (const std::string& line : notWrittenLines(folderSpec, failures)) {
            report_.error(line);
        }
        if (!failures.empty()) {
            return false;
        }
        std::string why;
        if (!loadPagePictures(folder, page.design, page.pictures, why)) {
            report_.error(path(folder) + "/" + why);
            return false;
        }
    }
    return true;
}

void KitWriter::mapPageSlots()
{
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        PageInput& page = pages_[i];
        const std::string where = "page " + std::to_string(i + 1);
        page.slotMap = mapSlots(page.pictures.subpicture, page.design.stateColors[0]);
        if (page.slotMap.foldedPixels > 0) {
            std::string colors;
            for (const std::uint32_t c : page.slotMap.foldedColors) {
                const RgbTriple t = rgbTriple(c);
                colors += (colors.empty() ? "" : ", ") + std::to_string(t.red) + " " + std::to_string(t.green) +
                          " " + std::to_string(t.blue);
            }
            if (page.slotMap.foldedColorCount > int(page.slotMap.foldedColors.size())) {
                colors += ", ...";
            }
            report_.warn(where + ": " + std::to_string(page.slotMap.foldedPixels) + " subpicture pixels in " +
                         std::to_string(page.slotMap.foldedColorCount) +
                         " colours that are none of the four slot colours (" + colors +
                         ") take the nearest slot's colours; draw the subpicture in the slot colours only");
        }
        for (const DiscButton& button : plan_.pages[i].buttons) {
            for (const int slot : edgeOnlySlots(page.slotMap, button.rect)) {
                const auto& contrast = page.design.stateContrast;
                if (contrast[1][std::size_t(slot)] == 0 && contrast[2][std::size_t(slot)] == 0) {
                    continue;   // never seen highlighted
                }
                report_.warn(where + ": button " + button.name + ": slot " + std::to_string(slot) +
                             " appears only in the highlight's last column or row; spumux does not see "
                             "it there, and the disc may highlight it in another slot's colour");
            }
        }
    }
}

int KitWriter::makeTitles()
{
    const fs::path& kit = places_.kit;
    std::vector<std::int64_t> conversions;
    for (std::size_t i = 0; i < plan_.titles.size(); ++i) {
        if (!plan_.titles[i].placeholder && !facts_[i].dvdReady) {
            conversions.push_back(std::int64_t(facts_[i].duration * 1000.0));
        }
    }
    runs_.setConversions(std::move(conversions));
    for (std::size_t i = 0; i < plan_.titles.size(); ++i) {
        const DiscTitle& title = plan_.titles[i];
        const MediaFacts& facts = facts_[i];
        PageInput& page = pages_[std::size_t(title.page - 1)];
        ScriptLine line;
        if (title.placeholder) {
            const QImage picture = placeholderPicture(title.page, buttonName(title.button), title.number, plan_.frame.height);
            if (!savePng(picture, kit / placeholderPictureName(title))) {
                return kExitOutputFailed;
            }
            page.thumbnails[title.button] = picture;
            line = scriptLine(placeholderVideoCall(title, plan_.frame));
        } else if (facts.dvdReady && title.chapterMs.size() == 1) {
            // Used as it is, through a link with a name of the kit's own.
            line.shell = "ln -sf " + shellQuote(title.file) + " " + titleVideoName(title);
            line.comment = titleWords(title) + ": " + title.file + " is DVD video already";
        } else {
            line = scriptLine(titleConversionCall(title, facts, plan_.frame));
        }
        script_.push_back(line);

        if (options_.kitOnly) {
            continue;
        }
        if (!line.shell.empty()) {
            const fs::path link = kit / titleVideoName(title);
            std::error_code code;
            fs::remove(link, code);
            fs::create_symlink(pathFromUtf8(title.file), link, code);
            if (code) {
                report_.error(path(link) + ": the link to " + title.file + " cannot be made: " + code.message());
                return kExitOutputFailed;
            }
        } else if (!runs_.run(line.call)) {
            return kExitOutputFailed;
        }
        for (const TitleButton& button : title.buttons) {
            if (title.placeholder || !button.thumbnailArea) {
                continue;
            }
            if (!runs_.run(thumbnailCall(title, button, facts, plan_.frame))) {
                return kExitOutputFailed;
            }
            const fs::path png = kit / thumbnailPictureName(button);
            QImageReader reader(QString::fromStdString(path(png)));
            QImage& thumbnail = pages_[std::size_t(button.page - 1)].thumbnails[button.button];
            thumbnail = reader.read();
            if (thumbnail.isNull()) {
                report_.error(path(png) + ": the thumbnail's frame cannot be read: " +
                              reader.errorString().toStdString());
                return kExitOutputFailed;
            }
        }
    }
    if (options_.kitOnly) {
        for (const DiscTitle& title : plan_.titles) {
            for (const TitleButton& button : title.buttons) {
                if (!title.placeholder && button.thumbnailArea) {
                    report_.warn("page " + std::to_string(button.page) + " button " + buttonName(button.button) +
                                 ": with --kit-only no frame of " + title.file +
                                 " is taken; its thumbnail area shows the background");
                }
            }
        }
    }
    return kExitOk;
}

int KitWriter::writeKit()
{
    const fs::path& kit = places_.kit;
    std::vector<std::string> menus;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        PageInput& page = pages_[i];
        const int number = int(i + 1);
        PageKitInput input;
        input.number = number;
        input.design = &page.design;
        input.pictures = &page.pictures;
        input.slotMap = &page.slotMap;
        input.thumbnails = &page.thumbnails;
        input.texts = &page.texts;
        input.disc = &plan_.pages[i];
        input.bakeNormal = options_.bakeNormal;
        input.discFrame = plan_.frame;
        Problems problems;
        std::string why;
        const bool written = writePageKit(input, kit, &places_.screens, problems, why);
        report_.problems(problems);
        if (!written) {
            report_.error(why);
            return kExitOutputFailed;
        }
        std::vector<ToolCall> calls = {menuVideoCall(number, plan_.frame), subpictureCall(number, kit, plan_.frame)};
        if (plan_.frame.aspect == DisplayAspect::Wide16x9) {
            calls.push_back(subpictureCall(number, kit, plan_.frame, SubpictureStream::Letterbox));
        }
        for (const ToolCall& call : calls) {
            script_.push_back(scriptLine(call));
            build_.push_back(call);
        }
        menus.push_back(menuWithSubpictureName(number));
    }
    report_.progress(path(places_.screens) + ": every page on a screen in the Normal, Select and Active state");

    std::vector<std::string> videos;
    for (const DiscTitle& title : plan_.titles) {
        videos.push_back(titleVideoName(title));
    }
    if (!saveText(dvdauthorXml(plan_, menus, videos), kit / "dvdauthor.xml")) {
        return kExitOutputFailed;
    }

    ScriptLine clear;
    clear.shell = std::string("rm -rf ") + kPartialDisc;
    clear.comment = "the disc is built here and moved beside the kit when it is complete";
    script_.push_back(clear);
    std::vector<ToolCall> disc = {authorCall(kit, plan_.frame)};
    if (!places_.iso.empty()) {
        disc.push_back(masterCall(places_.out, places_.iso, places_.isoPartial));
    }
    for (const ToolCall& call : disc) {
        script_.push_back(scriptLine(call));
        build_.push_back(call);
    }
    ScriptLine move;
    move.shell = std::string("rm -rf ../VIDEO_TS ../AUDIO_TS\nmv ") + kPartialDisc + "/VIDEO_TS " + kPartialDisc +
                 "/AUDIO_TS ..\nrmdir " + kPartialDisc;
    if (!places_.iso.empty()) {
        move.shell += "\nmv " + shellQuote(path(places_.isoPartial)) + " " + shellQuote(path(places_.iso));
    }
    script_.push_back(move);

    const fs::path script = kit / "build.sh";
    if (!saveText(buildScript(script_), script)) {
        return kExitOutputFailed;
    }
    std::error_code code;
    fs::permissions(script, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, code);
    report_.progress(path(kit) + ": the authoring kit (pictures, spumux and dvdauthor files, build.sh)");
    return kExitOk;
}

}  // namespace kestrel::dvd
