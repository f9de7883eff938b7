#include "dvd/disc_kit.h"

#include <QFile>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <system_error>

#include "core/exit_status.h"
#include "dvd/authoring_xml.h"
#include "dvd/page_kit.h"
#include "dvd/picture_io.h"
#include "dvd/placeholder.h"
#include "dvd/tool_calls.h"
#include "generate/format_record.h"
#include "generate/generate.h"
#include "generate/output_report.h"
#include "imaging/file_spec.h"
#include "imaging/image_importer.h"
#include "subtitles/subtitle_pictures.h"
#include "subtitles/subtitle_reader.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

std::string path(const fs::path& p) { return pathToUtf8(p); }

ScriptLine scriptLine(const ToolCall& call)
{
    ScriptLine line;
    line.call = call;
    line.comment = call.what;
    return line;
}

}  // namespace

namespace {

class KitWriter {
public:
    // `runs` runs the title calls (not used with --kit-only).
    KitWriter(const DvdOptions& options, const DiscPlaces& places, const DiscPlan& plan, const KitCalls& calls,
              std::vector<PageInput>& pages, StageReport& report, DiscBuild& runs)
        : options_(options), places_(places), plan_(plan), calls_(calls), pages_(pages), report_(report),
          runs_(runs)
    {
    }

    // Each returns the exit status.
    int writePages();    // the page assets and the slot warnings
    int makeTitles();    // the title videos, each checked against its film, and the thumbnails
    int writeKit();      // the pages' kit files, dvdauthor.xml and build.sh

private:
    bool writePageAssets();
    void mapPageSlots();
    int checkConverted(const DiscTitle& title, const ToolCall& conversion);
    int addSubtitles(const DiscTitle& title, const TitleCalls& calls);
    bool savePng(const QImage& image, const std::filesystem::path& file);
    bool saveText(const std::string& text, const std::filesystem::path& file);
    // The line for a file of the kit that could not be written: a full disk said as such.
    void failedToWrite(const std::string& problem, const std::filesystem::path& file);

    const DvdOptions& options_;
    const DiscPlaces& places_;
    const DiscPlan& plan_;
    const KitCalls& calls_;
    std::vector<PageInput>& pages_;
    StageReport& report_;
    DiscBuild& runs_;
    std::vector<ScriptLine> script_;   // every step, for build.sh
};

}  // namespace

bool KitWriter::savePng(const QImage& image, const fs::path& file)
{
    std::string problem;
    if (!dvd::savePng(image, file, problem)) {
        failedToWrite(problem, file);
        return false;
    }
    return true;
}

bool KitWriter::saveText(const std::string& text, const fs::path& file)
{
    std::string problem;
    if (!dvd::saveText(text, file, problem)) {
        failedToWrite(problem, file);
        return false;
    }
    return true;
}

void KitWriter::failedToWrite(const std::string& problem, const fs::path& file)
{
    report_.error(outOfSpace(problem, places_.work) ? runs_.diskFullLine("writing " + path(file)) : problem);
}

int KitWriter::writePages()
{
    if (!writePageAssets()) {
        return kExitOutputFailed;
    }
    mapPageSlots();
    return kExitOk;
}

bool KitWriter::writePageAssets()
{
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        PageInput& page = pages_[i];
        const int number = int(i + 1);
        const fs::path folder = places_.pageFolder(number);
        report_.progress("page " + std::to_string(number) + ": " + page.source + " -> " +
                         path(places_.out / pageFolderName(number)));
        std::error_code code;
        if (page.folder && fs::equivalent(page.sourcePath, places_.out / pageFolderName(number), code)) {
            continue;   // read where it is, and left as it is
        }
        fs::create_directory(folder, code);
        if (code) {
            report_.error(path(folder) + ": the folder cannot be made: " + code.message());
            return false;
        }
        if (page.folder) {
            for (const std::string& name : assetNames(page.design)) {
                const fs::path from = page.sourcePath / name;
                if (name == kFormatRecordName) {
                    // The page's frame as read, also for a folder written before the record.
                    if (!saveText(formatRecordText(page.design.frame), folder / name)) {
                        return false;
                    }
                    continue;
                }
                if (name == "GroupList.txt" && !fs::exists(from, code)) {
                    if (!saveText("GP1.txt\n", folder / name)) {
                        return false;
                    }
                    continue;
                }
                fs::copy_file(from, folder / name, code);
                if (code) {
                    failedToWrite(notWrittenLine(path(folder / name), code.message()), folder / name);
                    return false;
                }
            }
            continue;
        }
        const FileSpec folderSpec{folder};
        // Drawn from the design as analysis parsed it; the file is not opened again.
        const std::vector<OutputFailure> failures = generateMenuAssets(*page.designFile, folderSpec, page.design);
        page.designFile.reset();
        for (const std::string& line : notWrittenLines(folderSpec, failures)) {
            failedToWrite(line, folder);
        }
        if (!failures.empty() || !saveText(formatRecordText(page.design.frame), folder / kFormatRecordName)) {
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
    for (const TitleCalls& work : calls_.titles) {
        if (work.video && work.video->progress) {
            conversions.push_back(std::int64_t(plan_.title(work.title).media.duration * 1000.0));
        }
    }
    runs_.setConversions(std::move(conversions));
    for (const TitleCalls& work : calls_.titles) {
        const DiscTitle& title = plan_.title(work.title);
        if (title.placeholder) {
            const QImage picture = placeholderPicture(title.page, buttonName(title.button), title.number, plan_.frame.height);
            if (!savePng(picture, kit / placeholderPictureName(title.page, title.button))) {
                return kExitOutputFailed;
            }
            pages_[std::size_t(title.page - 1)].thumbnails[title.button] = picture;
            if (title.number == 1) {
                for (const TitleButton& button : plan_.playAll) {
                    pages_[std::size_t(button.page - 1)].thumbnails[button.button] = picture;
                }
            }
        }
        if (work.video) {
            script_.push_back(scriptLine(*work.video));
            if (!title.placeholder) {
                // The check of checkConverted that a shell can make: the muxer's word that a
                // player could not read the title in time.
                ScriptLine check;
                check.shell = "if grep -q 'buffer underflow' " + shellQuote(work.video->log) + "; then echo " +
                              shellQuote(titleWords(title) + " needs more than the 10.08 Mbit/s a DVD player reads (" +
                                         work.video->log + "): take the noise out of its picture first") +
                              " >&2; exit 1; fi";
                script_.push_back(check);
            }
        } else {
            ScriptLine line;
            line.shell = "# " + titleWords(title) + ": " + title.file + " is DVD video already; " + kAuthorXmlName +
                         " names it where it is";
            std::replace_if(line.shell.begin(), line.shell.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
            script_.push_back(line);
        }
        for (const auto& text : work.texts) {
            script_.push_back(scriptLine(text.second));
        }
        if (!work.subtitleMuxes.empty()) {
            ScriptLine pictures;
            pictures.shell = "# the subtitles' pictures and spumux files are in " +
                             subtitleFolderName(title.page, title.button) + "/ (Kestrel draws them)";
            script_.push_back(pictures);
            for (const ToolCall& mux : work.subtitleMuxes) {
                script_.push_back(scriptLine(mux));
            }
            ScriptLine clean;
            clean.shell = "rm -f " + subtitleStepVideoName(title.page, title.button, 0) + " " +
                          subtitleStepVideoName(title.page, title.button, 1);
            script_.push_back(clean);
        }
        for (const auto& thumbnail : work.thumbnails) {
            script_.push_back(scriptLine(thumbnail.second));
        }
        if (options_.kitOnly) {
            continue;
        }
        if (work.video && !runs_.run(*work.video)) {
            return kExitOutputFailed;
        }
        if (work.video && !title.placeholder) {
            int status = checkConverted(title, *work.video);
            if (status == kExitOk && !work.subtitleMuxes.empty()) {
                status = addSubtitles(title, work);
            }
            if (status != kExitOk) {
                return status;
            }
        }
        for (const auto& [button, call] : work.thumbnails) {
            if (!runs_.run(call)) {
                return kExitOutputFailed;
            }
            const fs::path png = kit / thumbnailPictureName(button.page, button.button);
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

int KitWriter::addSubtitles(const DiscTitle& title, const TitleCalls& calls)
{
    const fs::path& kit = places_.kit;
    std::error_code code;
    fs::create_directory(kit / subtitleFolderName(title.page, title.button), code);
    const std::vector<subtitles::View> views = title.wide
                                                   ? std::vector<subtitles::View>{subtitles::View::Widescreen,
                                                                                  subtitles::View::Letterbox}
                                                   : std::vector<subtitles::View>{subtitles::View::FourThree};
    for (std::size_t i = 0; i < title.subtitles.size(); ++i) {
        const TitleSubtitle& subtitle = title.subtitles[i];
        fs::path file = pathFromUtf8(subtitle.file);
        if (subtitle.track >= 0) {
            const auto text = std::find_if(calls.texts.begin(), calls.texts.end(),
                                           [i](const auto& t) { return t.first == int(i); });
            if (text == calls.texts.end() || !runs_.run(text->second)) {
                return kExitOutputFailed;
            }
            file = kit / subtitleTextName(title.page, title.button, int(i));
        }
        subtitles::Track track;
        std::string error;
        if (!subtitles::readSubtitleFile(file, track, error)) {
            report_.error(path(file) + ": " + error);
            return kExitDesignRefused;
        }
        const std::vector<subtitles::Cue> cues = subtitles::oneAtATime(track.cues);
        for (std::size_t v = 0; v < views.size(); ++v) {
            const int stream = int(i * views.size() + v);
            const subtitles::PictureFrame frame = subtitles::pictureFrame(plan_.frame.height, views[v]);
            std::vector<SubtitleSpu> spus;
            for (std::size_t k = 0; k < cues.size(); ++k) {
                const subtitles::CuePicture picture = subtitles::drawCue(cues[k], frame);
                if (picture.image.isNull()) {
                    continue;
                }
                const std::string name = subtitlePictureName(title.page, title.button, stream, int(k));
                if (!savePng(picture.image, kit / name)) {
                    return kExitOutputFailed;
                }
                spus.push_back(SubtitleSpu{cues[k].startMs, cues[k].endMs, name, picture.x, picture.y});
            }
            if (!saveText(subtitleSpumuxXml(spus, plan_.frame, subtitle.forced),
                          kit / subtitleSpumuxName(title.page, title.button, stream))) {
                return kExitOutputFailed;
            }
        }
    }
    for (const ToolCall& mux : calls.subtitleMuxes) {
        if (!runs_.run(mux)) {
            return kExitOutputFailed;
        }
    }
    for (int step = 0; step < 2; ++step) {
        fs::remove(kit / subtitleStepVideoName(title.page, title.button, step), code);
    }
    return kExitOk;
}

int KitWriter::checkConverted(const DiscTitle& title, const ToolCall& conversion)
{
    const fs::path video = places_.kit / convertedVideoName(title);
    const ProbeResult probe = probeMedia(path(video), plan_.frame);
    if (probe.status == RunResult::Status::Stopped || runs_.stopped()) {
        return kExitOutputFailed;
    }
    if (probe.status != RunResult::Status::Done || probe.facts.duration <= 0) {
        report_.error(titleWords(title) + ": the converted video " + path(video) + " cannot be read back: " +
                      probe.error);
        return kExitOutputFailed;
    }
    const double declared = title.media.duration;
    const double real = probe.facts.duration;
    const std::int64_t realMs = std::int64_t(real * 1000.0);
    if (declared > 0 && declared - real > std::max(kShortTitleSeconds, declared * kShortTitleShare)) {
        report_.error("--title " + title.option + ": " + title.file + " says it lasts " + formatTime(std::int64_t(declared * 1000.0)) +
                      ", but only " + formatTime(realMs) +
                      " of it could be converted: the file is damaged or cut short; check that it plays to its end");
        return kExitDesignRefused;
    }
    for (const std::int64_t point : title.chapterMs) {
        if (point > 0 && point >= realMs) {
            report_.error("--title " + title.option + ": the chapter at " + formatTime(point) + " of " + title.file +
                          " lies beyond the " + formatTime(realMs) + " the film really holds");
            return kExitDesignRefused;
        }
    }
    // More than a player reads: no disc is better than one that stalls.
    std::error_code code;
    const std::uint64_t bytes = fs::file_size(video, code);
    QFile log(QString::fromStdString(path(places_.kit / pathFromUtf8(conversion.log))));
    const std::string messages = log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
    const std::string problem =
        titleRateProblem(titleRate(code ? 0 : bytes, real, messages), titleWords(title) + ": " + title.file);
    if (!problem.empty()) {
        report_.error(problem + " (the encoder's messages are in " +
                      path(places_.out / kLogFolder / pathFromUtf8(conversion.log).filename()) + ")");
        return kExitDesignRefused;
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
        menus.push_back(menuWithSubpictureName(number));
    }
    for (const ToolCall& call : calls_.pages) {
        script_.push_back(scriptLine(call));
    }
    report_.progress(path(places_.screens) + ": every page on a screen in the Normal, Select and Active state");

    std::vector<std::string> videos;
    for (const DiscTitle& title : plan_.titles) {
        videos.push_back(titleVideoOnDisc(title));
    }
    if (!saveText(dvdauthorXml(plan_, menus, videos), kit / kAuthorXmlName)) {
        return kExitOutputFailed;
    }

    // The previous disc is never removed: it goes to ../VIDEO_TS.old (and the image to
    // IMAGE.old), and a .old still there from the run before stops the script first.
    std::vector<std::pair<std::string, std::string>> previous;
    for (const char* folder : kDiscFolders) {
        previous.emplace_back(std::string("../") + folder, std::string("../") + folder + ".old");
    }
    if (!places_.iso.empty()) {
        previous.emplace_back(shellQuote(path(places_.iso)), shellQuote(path(places_.iso) + ".old"));
    }
    ScriptLine check;
    check.comment = "the previous disc is kept as .old beside the new one: nothing may be there yet";
    for (const auto& [now, old] : previous) {
        check.shell += std::string(check.shell.empty() ? "" : "\n") + "if [ -e " + old + " ] || [ -L " + old +
                       " ]; then echo \"build.sh: \"" + old + "\" is in the way of the previous disc; move it away, "
                       "then run again\" >&2; exit 1; fi";
    }
    script_.push_back(check);
    ScriptLine clear;
    clear.shell = std::string("rm -rf ") + kPartialDisc;
    clear.comment = "the disc is built here and moved beside the kit when it is complete";
    script_.push_back(clear);
    // The script masters its image at a name of its own, the same on every build: the build's
    // own partial name holds its private folder's, which is new each time.
    const fs::path scriptPartial =
        places_.iso.empty() ? fs::path() : places_.iso.parent_path() / ("." + pathToUtf8(places_.iso.filename()) + ".partial");
    for (const ToolCall& call : calls_.disc) {
        script_.push_back(scriptLine(call.tool == "genisoimage" ? masterCall(places_.out, places_.iso, scriptPartial)
                                                                : call));
    }
    ScriptLine move;
    for (const auto& [now, old] : previous) {
        move.shell += "if [ -e " + now + " ] || [ -L " + now + " ]; then mv " + now + " " + old +
                      "; echo \"build.sh: the previous \"" + now + "\" is now \"" + old +
                      "\"; remove it once the new disc plays\" >&2; fi\n";
    }
    move.shell += std::string("mv ") + kPartialDisc + "/" + kVideoFolder + " " + kPartialDisc + "/" + kAudioFolder +
                  " ..\nrmdir " + kPartialDisc;
    if (!places_.iso.empty()) {
        move.shell += "\nmv " + shellQuote(path(scriptPartial)) + " " + shellQuote(path(places_.iso));
    }
    script_.push_back(move);

    const fs::path script = kit / kBuildScriptName;
    if (!saveText(buildScript(script_), script)) {
        return kExitOutputFailed;
    }
    std::error_code code;
    fs::permissions(script, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, code);
    report_.progress(path(places_.out / kKitFolder) + ": the authoring kit (pictures, spumux and dvdauthor files, build.sh)");
    return kExitOk;
}

int makeKit(const DvdOptions& options, const DiscPlaces& places, const DiscPlan& plan, const KitCalls& calls,
            std::vector<PageInput> pages, StageReport& report, DiscBuild& runs)
{
    KitWriter kit(options, places, plan, calls, pages, report, runs);
    int status = kit.writePages();
    if (status == kExitOk && !runs.stopped()) {
        status = kit.makeTitles();
    }
    if (status == kExitOk && !runs.stopped()) {
        status = kit.writeKit();
    }
    return status;
}

}  // namespace kestrel::dvd
