#include "dvd/disc_author.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <system_error>

#include "analysis/analyze.h"
#include "dvd/authoring_xml.h"
#include "dvd/disc_plan.h"
#include "dvd/menu_pictures.h"
#include "dvd/page_kit.h"
#include "dvd/picture_io.h"
#include "dvd/placeholder.h"
#include "dvd/title_media.h"
#include "dvd/tool_runner.h"
#include "generate/generate.h"
#include "generate/menu_description_reader.h"
#include "generate/output_naming.h"
#include "generate/output_report.h"
#include "generate/text_buffer.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

constexpr double kMenuSeconds = 1.0;
// The thumbnail of a user's title: its frame at this share of its length, past the opening
// fade or black frames that most videos start with.
constexpr double kThumbnailShare = 0.1;
const char* const kPartialDisc = "disc-partial";

bool hasArea(const Rect16& r) { return r.left < r.right && r.top < r.bottom; }

std::string pageFolderName(int page) { return "page" + std::to_string(page); }

std::string titleStem(const DiscTitle& t)
{
    return "p" + std::to_string(t.page) + "-b" + buttonName(t.button);
}

struct Page {
    std::string source;     // as given
    bool folder = false;
    fs::path sourcePath;
    MenuDesign design;
    PagePictures pictures;
    SlotMap slotMap;
    PageTexts texts;
    std::array<QImage, kButtonMain> thumbnails;
};

struct Title {
    DiscTitle disc;
    bool placeholder = false;
    std::string file;       // the user's file, absolute, UTF-8
    std::string option;     // the --title value, for messages
    MediaFacts facts;
    std::string video;      // kit-relative name of its DVD video
};

bool isDiscFileName(const std::string& name)
{
    static const std::regex kNames("(VIDEO_TS|VTS_[0-9][0-9]_[0-9])\\.(IFO|BUP|VOB)");
    return std::regex_match(name, kNames);
}

// Removes a VIDEO_TS or AUDIO_TS folder of an earlier run. Refuses (false) to touch a folder
// that holds anything else.
bool removeDiscFolder(const fs::path& folder, std::string& error)
{
    std::error_code code;
    if (!fs::exists(fs::symlink_status(folder, code))) {
        return true;
    }
    if (!fs::is_directory(fs::symlink_status(folder, code))) {
        error = pathToUtf8(folder) + " is not a folder; move it away and run again";
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
        const std::string name = pathToUtf8(entry.path().filename());
        if (!entry.is_regular_file(code) || entry.is_symlink(code) || !isDiscFileName(name)) {
            error = pathToUtf8(folder) + " holds " + name +
                    ", which is not part of a disc Kestrel writes; move the folder away and run again";
            return false;
        }
    }
    fs::remove_all(folder, code);
    if (code) {
        error = pathToUtf8(folder) + " cannot be removed: " + code.message();
        return false;
    }
    return true;
}

std::string volumeLabel(const fs::path& outdir)
{
    std::string name = pathToUtf8(fs::absolute(outdir).lexically_normal().filename());
    if (name.empty()) {
        name = pathToUtf8(fs::absolute(outdir).lexically_normal().parent_path().filename());
    }
    std::string label;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        label += std::isalnum(u) && u < 0x80 ? char(std::toupper(u)) : '_';
        if (label.size() == 32) {
            break;
        }
    }
    return label.empty() ? "KESTREL_DVD" : label;
}

class Author {
public:
    Author(const DvdRequest& request, DvdReport& report) : request_(request), report_(report) {}

    int run()
    {
        if (!loadPages()) {
            return kExitDesignRefused;
        }
        Problems problems;
        checkOptions(problems);
        plan_ = planDisc(designs(), problems);
        printProblems(problems);
        if (hasSeverity(problems, Severity::Usage)) {
            return kExitUsage;
        }
        if (hasSeverity(problems, Severity::Refused)) {
            return kExitDesignRefused;
        }
        if (!collectTitles()) {
            return kExitDesignRefused;
        }
        if (!request_.kitOnly) {
            const int tools = checkTools();
            if (tools != kExitOk) {
                return tools;
            }
            if (!probeTitles()) {
                return kExitDesignRefused;
            }
        }
        if (!makeFolders() || !writePageAssets()) {
            return kExitOutputFailed;
        }
        mapPageSlots();
        const int titles = prepareTitles();
        if (titles != kExitOk) {
            return titles;
        }
        if (!writeKit()) {
            return kExitOutputFailed;
        }
        if (request_.kitOnly) {
            progress(path(kit_ / "build.sh") + ": builds the disc from the kit");
            return kExitOk;
        }
        return buildDisc();
    }

private:
    // --- reporting -----------------------------------------------------------------------

    void progress(const std::string& line)
    {
        if (!request_.quiet) {
            report_.progress(line);
        }
    }
    void warn(const std::string& text) { report_.problem("warning: " + text); }
    void error(const std::string& text) { report_.problem(text); }

    void printProblems(const Problems& problems)
    {
        for (const Problem& p : problems) {
            if (p.severity == Severity::Warning) {
                warn(p.text);
            } else {
                error(p.text);
            }
        }
    }

    static std::string path(const fs::path& p) { return pathToUtf8(p); }

    std::vector<MenuDesign> designs() const
    {
        std::vector<MenuDesign> out;
        for (const Page& page : pages_) {
            out.push_back(page.design);
        }
        return out;
    }

    // --- inputs --------------------------------------------------------------------------

    bool loadPages()
    {
        bool ok = true;
        for (const std::string& source : request_.pages) {
            Page page;
            page.source = source;
            page.sourcePath = pathFromUtf8(source);
            std::error_code code;
            if (fs::is_directory(page.sourcePath, code)) {
                page.folder = true;
                MenuDescriptionError problem;
                const fs::path description = page.sourcePath / "GP1.txt";
                std::string why;
                if (!fs::exists(description, code)) {
                    error(source + ": the folder has no GP1.txt; give a design file, or a folder "
                                   "written by kestrel generate or by OK in the settings dialog");
                    ok = false;
                } else if (!readMenuDescriptionFile(description, page.design, &problem)) {
                    error(path(description) + ": " + problem.text());
                    ok = false;
                } else if (!loadPagePictures(page.sourcePath, page.design, page.pictures, why)) {
                    error(path(page.sourcePath) + "/" + why);
                    ok = false;
                }
            } else if (fs::exists(page.sourcePath, code)) {
                FileSpec spec;
                pathToFileSpec(source, spec);
                std::string reason;
                if (!analyzeDesign(spec, page.design, &reason)) {
                    error(source + ": " + reason);
                    ok = false;
                }
            } else {
                error(source + ": no such file or folder");
                ok = false;
            }
            pages_.push_back(std::move(page));
        }
        return ok;
    }

    void checkOptions(Problems& problems)
    {
        const int pageCount = int(pages_.size());
        const auto usage = [&problems](std::string text) {
            problems.push_back(Problem{Severity::Usage, std::move(text)});
        };
        std::set<std::pair<int, ButtonId>> seen;
        for (const TitleRequest& t : request_.titles) {
            if (t.page > pageCount) {
                usage("--title " + t.option + ": there " + (pageCount == 1 ? "is 1 page" : "are " + std::to_string(pageCount) + " pages"));
                continue;
            }
            if (!hasArea(pages_[std::size_t(t.page - 1)].design.buttonRegions.rects[t.button])) {
                usage("--title " + t.option + ": page " + std::to_string(t.page) + " has no button " +
                      buttonName(t.button));
                continue;
            }
            if (!seen.insert({t.page, t.button}).second) {
                usage("--title " + t.option + ": page " + std::to_string(t.page) + " button " +
                      buttonName(t.button) + " already has a title");
            }
        }
        std::set<std::pair<int, ButtonId>> texts;
        for (const TextRequest& t : request_.texts) {
            if (t.page > pageCount) {
                usage("--text " + t.option + ": there " + (pageCount == 1 ? "is 1 page" : "are " + std::to_string(pageCount) + " pages"));
                continue;
            }
            Page& page = pages_[std::size_t(t.page - 1)];
            if (!hasArea(page.design.actionRegions.rects[t.key])) {
                usage("--text " + t.option + ": page " + std::to_string(t.page) + " has no " +
                      (t.key == kButtonMain ? std::string("main text area") : "text area for button " + buttonName(t.key)));
                continue;
            }
            if (!texts.insert({t.page, t.key}).second) {
                usage("--text " + t.option + ": that text area already has a text");
                continue;
            }
            page.texts[t.key] = t.text;
        }
        if (!request_.placeholderTitles) {
            for (std::size_t i = 0; i < pages_.size(); ++i) {
                for (ButtonId id = 0; id < kButtonNext; ++id) {
                    if (hasArea(pages_[i].design.buttonRegions.rects[id]) &&
                        seen.count({int(i + 1), id}) == 0) {
                        const std::string where = std::to_string(i + 1) + ":" + buttonName(id);
                        usage("page " + std::to_string(i + 1) + " button " + buttonName(id) +
                              " has no title: give --title " + where + "=FILE, or --placeholder-titles");
                    }
                }
            }
        }
        // A folder page must not be where another page's assets are about to go.
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            if (!pages_[i].folder) {
                continue;
            }
            for (std::size_t k = 0; k < pages_.size(); ++k) {
                const fs::path target = pathFromUtf8(request_.outdir) / pageFolderName(int(k + 1));
                std::error_code code;
                if (k != i && fs::equivalent(pages_[i].sourcePath, target, code)) {
                    usage(pages_[i].source + ": page " + std::to_string(k + 1) +
                          "'s assets are written into this folder; copy it elsewhere first, or give it as page " +
                          std::to_string(k + 1));
                }
            }
        }
        if (!request_.iso.empty()) {
            const fs::path iso = fs::absolute(pathFromUtf8(request_.iso));
            std::error_code code;
            if (fs::is_directory(iso, code)) {
                usage("--iso " + request_.iso + ": that is a folder; give the name of the image file");
            } else if (!fs::is_directory(iso.parent_path(), code)) {
                usage("--iso " + request_.iso + ": the folder " + path(iso.parent_path()) + " does not exist");
            }
        }
    }

    bool collectTitles()
    {
        bool ok = true;
        for (const DiscTitle& d : plan_.titles) {
            Title title;
            title.disc = d;
            title.placeholder = true;
            for (const TitleRequest& t : request_.titles) {
                if (t.page == d.page && t.button == d.button) {
                    title.placeholder = false;
                    title.option = t.option;
                    // An absolute path: no tool can take it for an option.
                    title.file = path(fs::absolute(pathFromUtf8(t.file)).lexically_normal());
                    std::error_code code;
                    if (!fs::is_regular_file(pathFromUtf8(title.file), code)) {
                        error("--title " + t.option + ": " +
                              (fs::exists(pathFromUtf8(title.file), code) ? "not a file" : "no such file"));
                        ok = false;
                    }
                }
            }
            title.video = "title-" + titleStem(d) + ".mpg";
            titles_.push_back(std::move(title));
        }
        return ok;
    }

    int checkTools()
    {
        std::vector<std::string> tools = {"ffmpeg", "ffprobe", "spumux", "dvdauthor"};
        if (!request_.iso.empty()) {
            tools.push_back("genisoimage");
        }
        std::vector<std::string> missing;
        for (const std::string& tool : tools) {
            if (findTool(tool).empty()) {
                missing.push_back(tool);
            }
        }
        if (missing.empty()) {
            return kExitOk;
        }
        std::set<std::string> packages;
        for (const std::string& tool : missing) {
            error(tool + " is not installed; it comes with the Debian package " + packageOfTool(tool));
            packages.insert(packageOfTool(tool));
        }
        std::string list;
        for (const std::string& p : packages) {
            list += " " + p;
        }
        error("install it with: apt-get install" + list + " (or use --kit-only to write the kit without building)");
        return kExitUnavailable;
    }

    bool probeTitles()
    {
        bool ok = true;
        for (Title& title : titles_) {
            if (title.placeholder) {
                continue;
            }
            std::string why;
            if (!probeMedia(title.file, title.facts, why)) {
                error("--title " + title.option + ": " + why);
                ok = false;
            }
        }
        return ok;
    }

    // --- outputs -------------------------------------------------------------------------

    bool makeFolder(const fs::path& folder)
    {
        std::error_code code;
        fs::create_directories(folder, code);
        if (code || !fs::is_directory(folder, code)) {
            error(path(folder) + ": the folder cannot be made: " +
                  (code ? code.message() : std::string("it is not a folder")));
            return false;
        }
        return true;
    }

    bool makeFolders()
    {
        out_ = pathFromUtf8(request_.outdir);
        kit_ = out_ / "kit";
        logs_ = out_ / "logs";
        screens_ = out_ / "screens";
        for (const fs::path& folder : {out_, kit_, logs_, screens_}) {
            if (!makeFolder(folder)) {
                return false;
            }
        }
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            if (!makeFolder(out_ / pageFolderName(int(i + 1)))) {
                return false;
            }
        }
        return true;
    }

    bool copyInto(const fs::path& from, const fs::path& to)
    {
        std::error_code code;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, code);
        if (code) {
            error(notWrittenLine(path(to), code.message()));
            return false;
        }
        return true;
    }

    // The names of the files a menu description names, with itself and the group list.
    static std::vector<std::string> assetNames(const MenuDesign& design)
    {
        std::vector<std::string> names = {"GP1.txt", "GroupList.txt", "DSC_BG.bmp", "DSC_SP.bmp"};
        TextBuffer name;
        for (ButtonId id = 0; id < kButtonCount; ++id) {
            if (hasArea(design.buttonRegions.rects[id])) {
                buttonArtFileName(id, name);
                names.emplace_back(name.text());
                buttonMaskFileName(id, name);
                names.emplace_back(name.text());
            }
        }
        for (ButtonId id = 0; id < kButtonMain; ++id) {
            if (hasArea(design.thumbnailRegions.rects[id]) && hasArea(design.buttonRegions.rects[id])) {
                thumbnailFileName(id, name);
                names.emplace_back(name.text());
            }
        }
        return names;
    }

    bool writePageAssets()
    {
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            Page& page = pages_[i];
            const fs::path folder = out_ / pageFolderName(int(i + 1));
            progress("page " + std::to_string(i + 1) + ": " + page.source + " -> " + path(folder));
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
                    if (!copyInto(from, folder / name)) {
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
                error(line);
            }
            if (!failures.empty()) {
                return false;
            }
            std::string why;
            if (!loadPagePictures(folder, page.design, page.pictures, why)) {
                error(path(folder) + "/" + why);
                return false;
            }
        }
        return true;
    }

    void mapPageSlots()
    {
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            Page& page = pages_[i];
            const std::string where = "page " + std::to_string(i + 1);
            page.slotMap = mapSlots(page.pictures.subpicture, page.design.stateColors[0]);
            if (page.slotMap.foldedPixels > 0) {
                std::string colors;
                for (const std::uint32_t c : page.slotMap.foldedColors) {
                    const RgbTriple t = rgbTriple(c);
                    colors += (colors.empty() ? "" : ", ") + std::to_string(t.red) + " " +
                              std::to_string(t.green) + " " + std::to_string(t.blue);
                }
                if (page.slotMap.foldedColorCount > int(page.slotMap.foldedColors.size())) {
                    colors += ", ...";
                }
                warn(where + ": " + std::to_string(page.slotMap.foldedPixels) + " subpicture pixels in " +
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
                    warn(where + ": button " + button.name + ": slot " + std::to_string(slot) +
                         " appears only in the highlight's last column or row; spumux does not see "
                         "it there, and the disc may highlight it in another slot's colour");
                }
            }
        }
    }

    bool savePng(const QImage& image, const fs::path& file)
    {
        std::string problem;
        if (!dvd::savePng(image, file, problem)) {
            error(problem);
            return false;
        }
        return true;
    }

    bool saveText(const std::string& text, const fs::path& file)
    {
        std::string problem;
        if (!dvd::saveText(text, file, problem)) {
            error(problem);
            return false;
        }
        return true;
    }

    bool runTool(const ToolCall& call)
    {
        progress(call.what + " (" + call.tool + ")");
        std::string failure;
        if (ToolRunner(kit_).run(call, failure)) {
            return true;
        }
        while (!failure.empty() && failure.back() == '\n') {
            failure.pop_back();
        }
        error(failure);
        return false;
    }

    // Placeholder pictures, title videos and the thumbnails' frames.
    int prepareTitles()
    {
        for (Title& title : titles_) {
            const std::string stem = titleStem(title.disc);
            const std::string log = "../logs/title-" + stem + ".log";
            const std::string what = "title " + std::to_string(title.disc.number) + " (page " +
                                     std::to_string(title.disc.page) + ", button " +
                                     buttonName(title.disc.button) + ")";
            Page& page = pages_[std::size_t(title.disc.page - 1)];
            const bool wantsThumbnail = hasArea(page.design.thumbnailRegions.rects[title.disc.button]);
            ScriptLine line;
            if (title.placeholder) {
                const QImage picture = placeholderPicture(title.disc.page, buttonName(title.disc.button),
                                                          title.disc.number);
                const std::string png = "placeholder-" + stem + ".png";
                if (!savePng(picture, kit_ / png)) {
                    return kExitOutputFailed;
                }
                page.thumbnails[title.disc.button] = picture;
                line.call = stillVideoCall(png, kPlaceholderSeconds, title.video, log);
                line.call.what = "encoding placeholder " + what;
            } else if (title.facts.dvdReady) {
                // Used as it is, through a link with a name of the kit's own.
                line.shell = "ln -sf " + shellQuote(title.file) + " " + title.video;
                line.comment = what + ": " + title.file + " is DVD video already";
            } else {
                line.call = convertTitleCall(title.file, title.facts.hasAudio, title.video, log);
                line.call.what = "converting " + what + " from " + title.file +
                                 (title.facts.notReadyBecause.empty() ? "" : " (" + title.facts.notReadyBecause + ")");
            }
            if (line.shell.empty()) {
                line.comment = line.call.what;
            }
            script_.push_back(line);

            if (request_.kitOnly) {
                continue;
            }
            if (!line.shell.empty()) {
                const fs::path link = kit_ / title.video;
                std::error_code code;
                fs::remove(link, code);
                fs::create_symlink(pathFromUtf8(title.file), link, code);
                if (code) {
                    error(path(link) + ": the link to " + title.file + " cannot be made: " + code.message());
                    return kExitOutputFailed;
                }
            } else if (!runTool(line.call)) {
                return kExitOutputFailed;
            }
            if (!title.placeholder && wantsThumbnail) {
                const std::string png = "thumbnail-" + stem + ".png";
                ToolCall grab = frameGrabCall(title.video, title.facts.duration * kThumbnailShare, png,
                                              "../logs/thumbnail-" + stem + ".log");
                grab.what = "taking the thumbnail of " + what;
                if (!runTool(grab)) {
                    return kExitOutputFailed;
                }
                QImageReader reader(QString::fromStdString(path(kit_ / png)));
                page.thumbnails[title.disc.button] = reader.read();
                if (page.thumbnails[title.disc.button].isNull()) {
                    error(path(kit_ / png) + ": the thumbnail's frame cannot be read: " +
                          reader.errorString().toStdString());
                    return kExitOutputFailed;
                }
            }
        }
        if (request_.kitOnly) {
            for (const Title& title : titles_) {
                if (!title.placeholder &&
                    hasArea(pages_[std::size_t(title.disc.page - 1)].design.thumbnailRegions.rects[title.disc.button])) {
                    warn("page " + std::to_string(title.disc.page) + " button " + buttonName(title.disc.button) +
                         ": with --kit-only no frame of " + title.file +
                         " is taken; its thumbnail area shows the background");
                }
            }
        }
        return kExitOk;
    }

    bool writeKit()
    {
        std::vector<std::string> menus;
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            Page& page = pages_[i];
            const int number = int(i + 1);
            const std::string stem = pageStem(number);
            PageKitInput input;
            input.number = number;
            input.design = &page.design;
            input.pictures = &page.pictures;
            input.slotMap = &page.slotMap;
            input.thumbnails = &page.thumbnails;
            input.texts = &page.texts;
            input.disc = &plan_.pages[i];
            input.bakeNormal = request_.bakeNormal;
            Problems problems;
            std::string why;
            const bool written = writePageKit(input, kit_, &screens_, problems, why);
            printProblems(problems);
            if (!written) {
                error(why);
                return false;
            }

            ScriptLine encode;
            encode.call = stillVideoCall(stem + "-menu.png", kMenuSeconds, stem + "-menu.mpg",
                                         "../logs/" + stem + "-menu.log");
            encode.call.what = "encoding the menu of page " + std::to_string(number);
            encode.comment = encode.call.what;
            script_.push_back(encode);
            build_.push_back(encode.call);

            ScriptLine buttons;
            buttons.call.tool = "spumux";
            buttons.call.arguments = {"-m", "dvd", "-s", "0", stem + "-spumux.xml"};
            buttons.call.input = stem + "-menu.mpg";
            buttons.call.output = stem + "-menu-sp.mpg";
            buttons.call.log = "../logs/" + stem + "-spumux.log";
            buttons.call.ntsc = true;
            // spumux reports success when it skipped the subpicture.
            buttons.call.requiredLogText = "INFO: 1 subtitles added";
            buttons.call.what = "adding the subpicture and buttons of page " + std::to_string(number);
            buttons.call.advice = "Check the pictures and " + stem + "-spumux.xml in " + path(kit_) +
                                  ", then run " + path(kit_ / "build.sh") + " to build the disc again.";
            buttons.comment = buttons.call.what;
            script_.push_back(buttons);
            build_.push_back(buttons.call);
            menus.push_back(stem + "-menu-sp.mpg");
        }
        progress(path(screens_) + ": every page on a screen in the Normal, Select and Active state");

        std::vector<std::string> videos;
        for (const Title& title : titles_) {
            videos.push_back(title.video);
        }
        if (!saveText(dvdauthorXml(plan_, menus, videos), kit_ / "dvdauthor.xml")) {
            return false;
        }

        ScriptLine clear;
        clear.shell = std::string("rm -rf ") + kPartialDisc;
        clear.comment = "the disc is built here and moved beside the kit when it is complete";
        script_.push_back(clear);
        ScriptLine author;
        author.call.tool = "dvdauthor";
        author.call.arguments = {"-o", kPartialDisc, "-x", "dvdauthor.xml"};
        author.call.log = "../logs/dvdauthor.log";
        author.call.ntsc = true;
        author.call.what = "authoring the disc";
        author.call.advice = "Check dvdauthor.xml in " + path(kit_) + ", then run " + path(kit_ / "build.sh") +
                             " to build the disc again.";
        author.comment = author.call.what;
        script_.push_back(author);
        build_.push_back(author.call);
        if (!request_.iso.empty()) {
            iso_ = fs::absolute(pathFromUtf8(request_.iso)).lexically_normal();
            isoPartial_ = iso_;
            isoPartial_ += ".partial";
            ScriptLine master;
            master.call.tool = "genisoimage";
            master.call.arguments = {"-dvd-video", "-V", volumeLabel(out_), "-o", path(isoPartial_), kPartialDisc};
            master.call.log = "../logs/iso.log";
            master.call.what = "mastering " + path(iso_);
            master.comment = master.call.what;
            script_.push_back(master);
            build_.push_back(master.call);
        }
        ScriptLine move;
        move.shell = std::string("rm -rf ../VIDEO_TS ../AUDIO_TS\nmv ") + kPartialDisc + "/VIDEO_TS " +
                     kPartialDisc + "/AUDIO_TS ..\nrmdir " + kPartialDisc;
        if (!request_.iso.empty()) {
            move.shell += "\nmv " + shellQuote(path(isoPartial_)) + " " + shellQuote(path(iso_));
        }
        script_.push_back(move);

        const fs::path script = kit_ / "build.sh";
        if (!saveText(buildScript(script_), script)) {
            return false;
        }
        std::error_code code;
        fs::permissions(script, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, code);
        progress(path(kit_) + ": the authoring kit (pictures, spumux and dvdauthor files, build.sh)");
        return true;
    }

    void removePartial()
    {
        std::error_code code;
        fs::remove_all(kit_ / kPartialDisc, code);
        if (!isoPartial_.empty()) {
            fs::remove(isoPartial_, code);
        }
    }

    int buildDisc()
    {
        std::string why;
        if (!removeDiscFolder(out_ / "VIDEO_TS", why) || !removeDiscFolder(out_ / "AUDIO_TS", why)) {
            error(why);
            return kExitOutputFailed;
        }
        removePartial();
        for (const ToolCall& call : build_) {
            if (!runTool(call)) {
                removePartial();
                return kExitOutputFailed;
            }
        }
        std::error_code code;
        for (const char* folder : {"VIDEO_TS", "AUDIO_TS"}) {
            fs::rename(kit_ / kPartialDisc / folder, out_ / folder, code);
            if (code) {
                error(path(out_ / folder) + ": the finished disc cannot be moved there: " + code.message());
                removePartial();
                return kExitOutputFailed;
            }
        }
        fs::remove(kit_ / kPartialDisc, code);
        progress(path(out_ / "VIDEO_TS") + ": the disc, " + std::to_string(pages_.size()) +
                 (pages_.size() == 1 ? " page and " : " pages and ") + std::to_string(titles_.size()) +
                 (titles_.size() == 1 ? " title" : " titles"));
        if (!iso_.empty()) {
            fs::rename(isoPartial_, iso_, code);
            if (code) {
                error(path(iso_) + ": the image cannot be moved there: " + code.message());
                removePartial();
                return kExitOutputFailed;
            }
            progress(path(iso_) + ": the disc image");
        }
        return kExitOk;
    }

    const DvdRequest& request_;
    DvdReport& report_;
    std::vector<Page> pages_;
    std::vector<Title> titles_;
    DiscPlan plan_;
    std::vector<ScriptLine> script_;   // every step, for build.sh
    std::vector<ToolCall> build_;       // the steps after the titles, run by buildDisc
    fs::path out_;
    fs::path kit_;
    fs::path logs_;
    fs::path screens_;
    fs::path iso_;
    fs::path isoPartial_;
};

}  // namespace

int authorDvd(const DvdRequest& request, DvdReport& report)
{
    Author author(request, report);
    return author.run();
}

}  // namespace kestrel::dvd
