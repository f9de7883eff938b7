/*
 * Turns a finished disc plan into an authoring kit on disk: the pages' asset folders, the title
 * videos with their subtitles and thumbnails, then the menu files, dvdauthor.xml and build.sh. One
 * writer object passes through three stages in a fixed order, because each leaves in the shared
 * pages what the next one reads: the pictures and slot maps first, then the thumbnails, then the
 * kit files drawn from both. Along the way the tool calls are noted as script lines, so that
 * build.sh can repeat the work, while the title calls are also run at once unless only the kit is
 * wanted. A failure is put into words on the report where it is found and travels up as an exit
 * status that ends the remaining work.
 */
#include "dvd/disc_kit.h"

#include <QFile>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <functional>
#include <system_error>

#include "core/exit_status.h"
#include "dvd/authoring_xml.h"
#include "dvd/page_kit.h"
#include "dvd/picture_io.h"
#include "dvd/placeholder.h"
#include "dvd/subtitle_packets.h"
#include "dvd/tool_calls.h"
#include "generate/format_record.h"
#include "generate/generate.h"
#include "generate/output_report.h"
#include "imaging/file_spec.h"
#include "imaging/image_importer.h"
#include "subtitles/dvd_subpicture.h"
#include "subtitles/pgs.h"
#include "subtitles/picture_fit.h"
#include "subtitles/subtitle_pictures.h"
#include "subtitles/subtitle_reader.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

std::string path(const fs::path& p) { return pathToUtf8(p); }

// The call's own description becomes the comment of its line, so build.sh explains its steps in
// the words the call carries.
ScriptLine scriptLine(const ToolCall& call)
{
    ScriptLine line;
    line.call = call;
    line.comment = call.what;
    return line;
}

}  // namespace

namespace {

// Good for one kit: the script lines pile up in the order the stages add them, and a stage run
// twice would add its lines twice. It owns nothing but those lines; what it is given is held by
// reference and must outlive it.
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
    // Subtitle `index` of the title drawn into its streams' pictures and spumux files (a
    // film's track taken out first, by `calls`).
    int drawSubtitle(const DiscTitle& title, std::size_t index, const TitleCalls* calls);
    bool readPictureTrack(const DiscTitle& title, std::size_t index, subtitles::PictureTrack& track);
    // One cue ready for one stream: when it shows, whether the cue itself is forced, and its
    // picture with its place in the frame. A null image means that there is nothing to show.
    struct ShownCue {
        std::int64_t startMs = 0;
        std::int64_t endMs = 0;
        bool forced = false;
        subtitles::CuePicture picture;
    };
    // A stream's cues, drawn one at a time by `cueAt`: their pictures and spumux file.
    int writeSubtitleStream(const DiscTitle& title, int stream, std::size_t count,
                            const std::function<ShownCue(std::size_t)>& cueAt, bool forced);
    bool savePng(const QImage& image, const std::filesystem::path& file);
    bool saveText(const std::string& text, const std::filesystem::path& file);
    // The line for a file of the kit that could not be written: a full disk said as such.
    void failedToWrite(const std::string& problem, const std::filesystem::path& file);

    const DvdOptions& options_;
    const DiscPlaces& places_;
    const DiscPlan& plan_;
    const KitCalls& calls_;
    // Changed as the stages go: pictures and slot maps come from writePages, thumbnails from
    // makeTitles, and writeKit reads them all. Page n is at index n - 1, the same index as in
    // plan_.pages.
    std::vector<PageInput>& pages_;
    StageReport& report_;
    DiscBuild& runs_;
    std::vector<ScriptLine> script_;   // every step, for build.sh
};

}  // namespace

// Reports its own failure, as saveText does, so a caller has only to return its status and must
// not report the same problem again.
bool KitWriter::savePng(const QImage& image, const fs::path& file)
{
    std::string problem;
    // The namespace is needed: inside the class the plain name finds this member, which hides the
    // free function of the same name.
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
    // The disk is judged by the work folder: when the problem comes from a lack of space there,
    // the line about the full disk replaces the bare system message.
    report_.error(outOfSpace(problem, places_.work) ? runs_.diskFullLine("writing " + path(file)) : problem);
}

int KitWriter::writePages()
{
    if (!writePageAssets()) {
        return kExitOutputFailed;
    }
    // Comes after the assets, since the mapping reads each page's subpicture, and a design file's
    // pictures are loaded only once its assets are written.
    mapPageSlots();
    return kExitOk;
}

// A page takes one of three ways: an asset folder that already is the output folder is left alone,
// another asset folder is copied name by name, and a design file is drawn into a new folder and
// read back. The first failure ends the loop, and the pages after it are not written.
bool KitWriter::writePageAssets()
{
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        PageInput& page = pages_[i];
        const int number = int(i + 1);
        const fs::path folder = places_.pageFolder(number);
        report_.progress("page " + std::to_string(number) + ": " + page.source + " -> " +
                         path(places_.out / pageFolderName(number)));
        std::error_code code;
        // Compares the folders themselves, not their spelling, so a relative path or a link to the
        // output folder is recognised too. When the output folder does not exist yet the call
        // gives false with an error code, and the page is copied as usual. Without this test a
        // folder would be copied onto itself.
        if (page.folder && fs::equivalent(page.sourcePath, places_.out / pageFolderName(number), code)) {
            continue;   // read where it is, and left as it is
        }
        // A folder that exists already is no error here: the call then returns false but leaves
        // the code clear, which is why the code is tested and not the result.
        fs::create_directory(folder, code);
        if (code) {
            report_.error(path(folder) + ": the folder cannot be made: " + code.message());
            return false;
        }
        if (page.folder) {
            // Only the names that the design calls for are copied; other files in the source
            // folder stay behind.
            for (const std::string& name : assetNames(page.design)) {
                const fs::path from = page.sourcePath / name;
                if (name == kFormatRecordName) {
                    // The page's frame as read, also for a folder written before the record.
                    if (!saveText(formatRecordText(page.design.frame), folder / name)) {
                        return false;
                    }
                    continue;
                }
                // This list may be missing from a folder; a list naming the single group GP1.txt
                // is written in its place. Another name that is missing fails in the copy below
                // and ends the stage.
                if (name == "GroupList.txt" && !fs::exists(from, code)) {
                    if (!saveText("GP1.txt\n", folder / name)) {
                        return false;
                    }
                    continue;
                }
                // With no options given, copy_file refuses to replace a file, so a name that is
                // already in the target folder counts as a failure.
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
        // Lets go of the opened design as soon as its assets are drawn, so that a disc of many
        // pages need not hold them all to the end. The page cannot be drawn again after this, as
        // the pointer is null.
        page.designFile.reset();
        // Every failure gets its line before the function gives up, so one run names all the files
        // of the page that could not be written.
        for (const std::string& line : notWrittenLines(folderSpec, failures)) {
            failedToWrite(line, folder);
        }
        // The record is written only when no asset failed, since the first test ends the
        // condition.
        if (!failures.empty() || !saveText(formatRecordText(page.design.frame), folder / kFormatRecordName)) {
            return false;
        }
        std::string why;
        // Reads back what was just written, so from here on the page has its pictures just as a
        // page from an asset folder has, and the later stages need not tell the two apart.
        if (!loadPagePictures(folder, page.design, page.pictures, why)) {
            report_.error(path(folder) + "/" + why);
            return false;
        }
    }
    return true;
}

// Gives each page its slot map and warns where the highlight may not look as drawn. Nothing here
// refuses the disc: the pixels are mapped in any case.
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
            // The list may hold fewer colours than were counted. With two listed and a count of
            // five, the text reads like "255 0 0, 0 0 255, ..." while the number in the warning is
            // still 5.
            if (page.slotMap.foldedColorCount > int(page.slotMap.foldedColors.size())) {
                colors += ", ...";
            }
            report_.warn(where + ": " + std::to_string(page.slotMap.foldedPixels) + " subpicture pixels in " +
                         std::to_string(page.slotMap.foldedColorCount) +
                         " colours that are none of the four slot colours (" + colors +
                         ") take the nearest slot's colours; draw the subpicture in the slot colours only");
        }
        for (const DiscButton& button : plan_.pages[i].buttons) {
            // Checked for each button by itself: a slot that is well inside one button can still
            // lie only on the edge of another.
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

// Takes the titles in the order of the calls, and for each one first notes its script lines and
// then, unless only the kit is wanted, runs the same calls. The script is therefore complete with
// --kit-only too.
int KitWriter::makeTitles()
{
    const fs::path& kit = places_.kit;
    // The lengths of all conversions that report progress are gathered before the first one runs,
    // in the order they will run, so that progress can be measured against the whole. They are in
    // milliseconds: a film of 12.5 seconds counts as 12500.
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
            // The drawn picture serves directly as the button's thumbnail, so no frame has to be
            // taken from the video.
            pages_[std::size_t(title.page - 1)].thumbnails[title.button] = picture;
            // When title 1 is a placeholder, the play-all buttons show its picture too, on
            // whichever pages they are.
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
            // A title without a conversion call still leaves a trace in the script, as a shell
            // comment, so a reader can see why no step makes its video.
            line.shell = "# " + titleWords(title) + ": " + title.file + " is DVD video already; " + kAuthorXmlName +
                         " names it where it is";
            // A file name may hold line breaks. One left in would end the shell comment, and the
            // rest of the name would be run as a command.
            std::replace_if(line.shell.begin(), line.shell.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
            script_.push_back(line);
        }
        for (const auto& track : work.tracks) {
            script_.push_back(scriptLine(track.second));
        }
        if (!work.subtitleMuxes.empty()) {
            ScriptLine pictures;
            // The script cannot draw these pictures, so it says where the spumux steps below find
            // them.
            pictures.shell = "# the subtitles' pictures and spumux files are in " +
                             subtitleFolderName(title.page, title.button) + "/ (Kestrel draws them)";
            script_.push_back(pictures);
            for (const ToolCall& mux : work.subtitleMuxes) {
                script_.push_back(scriptLine(mux));
            }
            ScriptLine clean;
            // The videos between the subtitle steps go by two names, 0 and 1. The script removes
            // both after its last mux, as addSubtitles does when the build runs the steps itself;
            // -f keeps a missing one from being an error.
            clean.shell = "rm -f " + subtitleStepVideoName(title.page, title.button, 0) + " " +
                          subtitleStepVideoName(title.page, title.button, 1);
            script_.push_back(clean);
        }
        for (const auto& thumbnail : work.thumbnails) {
            script_.push_back(scriptLine(thumbnail.second));
        }
        if (options_.kitOnly) {
            // Nothing is converted, but the subtitle files' pictures and spumux files are
            // drawn, for build.sh's spumux steps.
            if (!work.subtitleMuxes.empty()) {
                std::error_code code;
                fs::create_directory(kit / subtitleFolderName(title.page, title.button), code);
                for (std::size_t i = 0; i < title.subtitles.size(); ++i) {
                    // Passes no calls, since nothing may be run here; that leaves only subtitles
                    // that come from files of their own.
                    const int status = drawSubtitle(title, i, nullptr);
                    if (status != kExitOk) {
                        return status;
                    }
                }
            }
            continue;
        }
        if (work.video && !runs_.run(*work.video)) {
            return kExitOutputFailed;
        }
        // The converted film is checked before its subtitles are added, so no pictures are drawn
        // for a film that is then refused. A placeholder has no film behind it to be checked
        // against.
        if (work.video && !title.placeholder) {
            int status = checkConverted(title, *work.video);
            if (status == kExitOk && !work.subtitleMuxes.empty()) {
                status = addSubtitles(title, work);
            }
            if (status != kExitOk) {
                return status;
            }
        }
        // One title can give thumbnails to several buttons, also on other pages, so the page comes
        // from the button and not from the title.
        for (const auto& [button, call] : work.thumbnails) {
            if (!runs_.run(call)) {
                return kExitOutputFailed;
            }
            const fs::path png = kit / thumbnailPictureName(button.page, button.button);
            QImageReader reader(QString::fromStdString(path(png)));
            QImage& thumbnail = pages_[std::size_t(button.page - 1)].thumbnails[button.button];
            thumbnail = reader.read();
            // An image that cannot be read comes back null. It has to be caught here, or the menu
            // would later be drawn from an empty thumbnail.
            if (thumbnail.isNull()) {
                report_.error(path(png) + ": the thumbnail's frame cannot be read: " +
                              reader.errorString().toStdString());
                return kExitOutputFailed;
            }
        }
    }
    // A placeholder is left out of the warning because its drawn picture already fills the
    // thumbnail, with --kit-only as well.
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

namespace {

// The shape a picture track's canvas is shown at: the film's when the canvas is the film's
// frame; square pixels for Blu-ray's; a DVD track's has the film's pixels. 0: the title's.
double canvasAspect(const MediaFacts& film, const subtitles::PictureTrack& track, SubtitleTrack::Kind kind)
{
    if (track.canvasWidth <= 0 || track.canvasHeight <= 0) {
        return 0;
    }
    // Comes first because the film's stated shape is the better word: a 720x576 canvas on a
    // 720x576 film shown at 16:9 is 16:9 too, though its pixel counts alone would give 1.25.
    if (film.aspect > 0 && track.canvasWidth == film.width && track.canvasHeight == film.height) {
        return film.aspect;
    }
    if (kind == SubtitleTrack::Kind::Bluray) {
        return double(track.canvasWidth) / track.canvasHeight;
    }
    if (film.aspect > 0 && film.width > 0 && film.height > 0) {
        // The bracket is the shape of one film pixel, applied to the canvas. A film cut to 720x432
        // and shown at 2.37 has pixels of 2.37 * 432 / 720 = 1.422; a 720x576 canvas is then shown
        // at 720 * 1.422 / 576, about 1.78.
        return track.canvasWidth * (film.aspect * film.height / film.width) / track.canvasHeight;
    }
    return 0;
}

// So many pictures of a track that cannot be read are named one by one; the rest are counted.
constexpr std::size_t kNamedSkips = 3;

}  // namespace

// Reads the packets that ffprobe wrote for a film's picture track and decodes them into cues.
// False means that the report as a whole was no use; single pictures that cannot be read are only
// warned of and left out.
bool KitWriter::readPictureTrack(const DiscTitle& title, std::size_t index, subtitles::PictureTrack& track)
{
    const TitleSubtitle& subtitle = title.subtitles[index];
    const fs::path file = places_.kit / subtitlePacketsName(title.page, title.button, int(index));
    // Tracks are counted from 0 inside and from 1 in messages: track 0 is named "subtitle track
    // 1".
    const std::string where = optionWords(title) + ": subtitle track " + std::to_string(subtitle.track + 1) + " of " +
                              title.file;
    std::string json;
    std::string problem;
    const bool read = readTextFile(file, json, problem);
    // The report is read once and may be large: it goes when it is read.
    std::error_code code;
    fs::remove(file, code);
    if (!read) {
        report_.error(where + ": ffprobe's report " + path(file) + " cannot be read: " + problem);
        return false;
    }
    const PacketReport packets = readPacketReport(json);
    json.clear();
    if (!packets.readable) {
        report_.error(where + ": ffprobe's report " + path(file) + " is not a report of a subtitle track");
        return false;
    }
    // Starts with the packets that the report itself could not give; the decoder gets the same
    // list for the pictures it has to skip, so the warnings below cover both.
    std::vector<subtitles::SkippedPicture> skipped = packets.unreadable;
    if (subtitle.kind == SubtitleTrack::Kind::Dvd) {
        subtitles::DvdTrackSetup fallback;
        // The width and the height each fall back on their own: the size in the report, then the
        // film's, then the disc frame's. This is only a default, handed on with the track's own
        // setup.
        fallback.width = packets.width > 0 ? packets.width : title.media.width > 0 ? title.media.width : plan_.frame.width;
        fallback.height =
            packets.height > 0 ? packets.height : title.media.height > 0 ? title.media.height : plan_.frame.height;
        const subtitles::DvdTrackSetup setup = subtitles::readDvdTrackSetup(packets.setup, fallback);
        if (!setup.palette) {
            report_.warn(where + " has no palette with it: its pictures take light letters (their first colour), "
                                 "a dark outline (the second) and grey (the third)");
        }
        track = subtitles::readDvdSubtitles(packets.packets, setup, skipped);
    } else {
        track = subtitles::readPgsSubtitles(packets.packets, skipped);
    }
    // With five skipped pictures, three are named here and the line after the loop speaks of 2
    // more. A time below zero is shown as zero.
    for (std::size_t i = 0; i < skipped.size() && i < kNamedSkips; ++i) {
        report_.warn(where + ": the picture at " + formatTime(std::max<std::int64_t>(0, skipped[i].atMs)) +
                     " is left out: " + skipped[i].why);
    }
    if (skipped.size() > kNamedSkips) {
        report_.warn(where + ": " + std::to_string(skipped.size() - kNamedSkips) +
                     " more pictures that cannot be read are left out");
    }
    return true;
}

// Saves the pictures first and the spumux file that names them last. The file is written even when
// no cue has a picture, with an empty list.
int KitWriter::writeSubtitleStream(const DiscTitle& title, int stream, std::size_t count,
                                   const std::function<ShownCue(std::size_t)>& cueAt, bool forced)
{
    std::vector<SubtitleSpu> spus;
    for (std::size_t k = 0; k < count; ++k) {
        // Each picture is made when its turn comes and dropped after it is saved, so a long track
        // never has all its pictures in memory at once.
        const ShownCue cue = cueAt(k);
        if (cue.picture.image.isNull()) {
            continue;
        }
        // Numbered by the cue, not by the pictures saved: when cue 1 has no picture, the names go
        // from 0 to 2. The spumux file lists the names that were really written, so gaps do no
        // harm.
        const std::string name = subtitlePictureName(title.page, title.button, stream, int(k));
        if (!savePng(cue.picture.image, places_.kit / name)) {
            return kExitOutputFailed;
        }
        // Forcing the whole subtitle forces all its cues; otherwise each cue keeps its own flag.
        spus.push_back(SubtitleSpu{cue.startMs, cue.endMs, name, cue.picture.x, cue.picture.y, forced || cue.forced});
    }
    if (!saveText(subtitleSpumuxXml(spus, plan_.frame), places_.kit / subtitleSpumuxName(title.page, title.button, stream))) {
        return kExitOutputFailed;
    }
    return kExitOk;
}

// Needs the subtitle's folder to exist already, which both callers see to. A film's track is taken
// out first, then pictures or text are read once and drawn anew for each view.
int KitWriter::drawSubtitle(const DiscTitle& title, std::size_t i, const TitleCalls* calls)
{
    const fs::path& kit = places_.kit;
    // A wide title needs two streams for each subtitle, one for widescreen and one for letterbox
    // sets, since the same picture would not sit right in both; a 4:3 title needs one.
    const std::vector<subtitles::View> views = title.wide
                                                   ? std::vector<subtitles::View>{subtitles::View::Widescreen,
                                                                                  subtitles::View::Letterbox}
                                                   : std::vector<subtitles::View>{subtitles::View::FourThree};
    const TitleSubtitle& subtitle = title.subtitles[i];
    // A track number of 0 or more means a track inside the film; a negative one means a subtitle
    // file given by name, which needs no tool.
    if (subtitle.track >= 0) {
        if (calls == nullptr) {
            return kExitOutputFailed;
        }
        // The calls are kept with the index of the subtitle they belong to, not by position,
        // because subtitles from files have none.
        const auto taken = std::find_if(calls->tracks.begin(), calls->tracks.end(),
                                        [i](const auto& t) { return t.first == int(i); });
        if (taken == calls->tracks.end() || !runs_.run(taken->second)) {
            return kExitOutputFailed;
        }
    }
    if (subtitle.kind != SubtitleTrack::Kind::Text) {
        subtitles::PictureTrack track;
        if (!readPictureTrack(title, i, track)) {
            return kExitOutputFailed;
        }
        const double aspect = canvasAspect(title.media, track, subtitle.kind);
        for (std::size_t v = 0; v < views.size(); ++v) {
            const subtitles::PictureFrame frame = subtitles::pictureFrame(plan_.frame.height, views[v]);
            // The streams of one subtitle follow each other: in a wide title subtitle 1 gets
            // streams 1 * 2 + 0 = 2 and 1 * 2 + 1 = 3; in a 4:3 title it gets stream 1. The
            // numbers must stay unique, as the picture and spumux names are built from them.
            const int status = writeSubtitleStream(
                title, int(i * views.size() + v), track.cues.size(),
                [&](std::size_t k) {
                    const subtitles::PictureCue& cue = track.cues[k];
                    return ShownCue{cue.startMs, cue.endMs, cue.forced,
                                    subtitles::fitPictureCue(cue, track.canvasWidth, track.canvasHeight, aspect, frame)};
                },
                subtitle.forced);
            if (status != kExitOk) {
                return status;
            }
        }
        return kExitOk;
    }
    const fs::path file = subtitle.track >= 0 ? kit / subtitleTextName(title.page, title.button, int(i))
                                              : pathFromUtf8(subtitle.file);
    subtitles::Track track;
    std::string error;
    if (!subtitles::readSubtitleFile(file, track, error)) {
        report_.error(path(file) + ": " + error);
        // Text that cannot be read counts against the input, unlike the failures above, which
        // count as output that could not be made.
        return kExitDesignRefused;
    }
    // A subpicture stream shows one picture at a time, so the cues are laid out that way before
    // they are drawn. The views share this list and so have the same times.
    const std::vector<subtitles::Cue> cues = subtitles::oneAtATime(track.cues);
    for (std::size_t v = 0; v < views.size(); ++v) {
        const subtitles::PictureFrame frame = subtitles::pictureFrame(plan_.frame.height, views[v]);
        const int status = writeSubtitleStream(
            title, int(i * views.size() + v), cues.size(),
            [&](std::size_t k) {
                // A text cue is not forced by itself; only the subtitle's own setting can force
                // it.
                return ShownCue{cues[k].startMs, cues[k].endMs, false, subtitles::drawCue(cues[k], frame)};
            },
            subtitle.forced);
        if (status != kExitOk) {
            return status;
        }
    }
    return kExitOk;
}

// Draws every subtitle of the title before the first mux runs, because spumux reads the pictures
// and files drawn here. The muxes then run in their given order and stop at the first that fails.
int KitWriter::addSubtitles(const DiscTitle& title, const TitleCalls& calls)
{
    const fs::path& kit = places_.kit;
    std::error_code code;
    fs::create_directory(kit / subtitleFolderName(title.page, title.button), code);
    for (std::size_t i = 0; i < title.subtitles.size(); ++i) {
        const int status = drawSubtitle(title, i, &calls);
        if (status != kExitOk) {
            return status;
        }
    }
    for (const ToolCall& mux : calls.subtitleMuxes) {
        if (!runs_.run(mux)) {
            return kExitOutputFailed;
        }
    }
    // Reached only when all muxes have succeeded; after a failure the videos between the steps
    // stay. Removing a name that is not there is no error.
    for (int step = 0; step < 2; ++step) {
        fs::remove(kit / subtitleStepVideoName(title.page, title.button, step), code);
    }
    return kExitOk;
}

// Holds the converted video against what the film promised: that it can be read back, its length,
// its chapters and its data rate. The later tests rely on the real length, so the video must be
// probed first.
int KitWriter::checkConverted(const DiscTitle& title, const ToolCall& conversion)
{
    const fs::path video = places_.kit / convertedVideoName(title);
    const ProbeResult probe = probeMedia(path(video), plan_.frame);
    // A stop by the user is not a fault of the video, so it ends the check without an error line.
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
    // Only a shortfall greater than both allowances refuses the film: the fixed one matters for
    // short films, the share for long ones. A video longer than declared passes, and a film with
    // no declared length is not tested.
    if (declared > 0 && declared - real > std::max(kShortTitleSeconds, declared * kShortTitleShare)) {
        report_.error("--title " + title.option + ": " + title.file + " says it lasts " + formatTime(std::int64_t(declared * 1000.0)) +
                      ", but only " + formatTime(realMs) +
                      " of it could be converted: the file is damaged or cut short; check that it plays to its end");
        return kExitDesignRefused;
    }
    for (const std::int64_t point : title.chapterMs) {
        // A chapter at 0 is always allowed. One exactly at the end is not, as nothing would play
        // from it: with 60000 ms of film, 59999 passes and 60000 is refused.
        if (point > 0 && point >= realMs) {
            report_.error("--title " + title.option + ": the chapter at " + formatTime(point) + " of " + title.file +
                          " lies beyond the " + formatTime(realMs) + " the film really holds");
            return kExitDesignRefused;
        }
    }
    // More than a player reads: no disc is better than one that stalls.
    std::error_code code;
    // On failure file_size returns the largest number there is, so the code is looked at below and
    // 0 bytes are passed instead; the raw value would look like an enormous rate.
    const std::uint64_t bytes = fs::file_size(video, code);
    QFile log(QString::fromStdString(path(places_.kit / pathFromUtf8(conversion.log))));
    // A log that cannot be opened counts as one without messages; the rate is then judged by size
    // and length alone.
    const std::string messages = log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
    const std::string problem =
        titleRateProblem(titleRate(code ? 0 : bytes, real, messages), titleWords(title) + ": " + title.file);
    if (!problem.empty()) {
        // The message points to the log folder under the output place, not to the path the log was
        // just read from.
        report_.error(problem + " (the encoder's messages are in " +
                      path(places_.out / kLogFolder / pathFromUtf8(conversion.log).filename()) + ")");
        return kExitDesignRefused;
    }
    return kExitOk;
}

// Writes the menus and the authoring files and closes the script. The page and disc calls are only
// noted as script lines here; this stage runs no tool.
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
        // Passed on before the result is looked at, so the page's warnings are seen even when its
        // files could not be written.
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
        // The videos are listed in the order of plan_.titles and the menus in page order, matching
        // the plan that is handed over with them.
        videos.push_back(titleVideoOnDisc(title));
    }
    if (!saveText(dvdauthorXml(plan_, menus, videos), kit / kAuthorXmlName)) {
        return kExitOutputFailed;
    }

    // The previous disc is never removed: it goes to ../VIDEO_TS.old (and the image to
    // IMAGE.old), and a .old still there from the run before stops the script first.
    std::vector<std::pair<std::string, std::string>> previous;
    for (const char* folder : kDiscFolders) {
        // The paths are relative to the kit folder, where the script works, so the finished disc
        // comes to lie beside the kit.
        previous.emplace_back(std::string("../") + folder, std::string("../") + folder + ".old");
    }
    if (!places_.iso.empty()) {
        // The image's path is quoted here because the lines below put these names into the script
        // as they are; the folder names above need no quotes.
        previous.emplace_back(shellQuote(path(places_.iso)), shellQuote(path(places_.iso) + ".old"));
    }
    ScriptLine check;
    check.comment = "the previous disc is kept as .old beside the new one: nothing may be there yet";
    for (const auto& [now, old] : previous) {
        // -e follows links and is false for one whose target is gone, so -L is asked too. In the
        // message the double quotes close before the name and open again after it, so that a name
        // that brings its own quotes stays one word.
        check.shell += std::string(check.shell.empty() ? "" : "\n") + "if [ -e " + old + " ] || [ -L " + old +
                       " ]; then echo \"build.sh: \"" + old + "\" is in the way of the previous disc; move it away, "
                       "then run again\" >&2; exit 1; fi";
    }
    script_.push_back(check);
    ScriptLine clear;
    // Clears away what a broken earlier run may have left, so the new disc does not mix with old
    // files.
    clear.shell = std::string("rm -rf ") + kPartialDisc;
    clear.comment = "the disc is built here and moved beside the kit when it is complete";
    script_.push_back(clear);
    // The script masters its image at a name of its own, the same on every build: the build's
    // own partial name holds its private folder's, which is new each time.
    const fs::path scriptPartial =
        places_.iso.empty() ? fs::path() : places_.iso.parent_path() / ("." + pathToUtf8(places_.iso.filename()) + ".partial");
    // The image call is the one that is replaced: it is built again with the script's partial
    // name, while the other disc calls go in unchanged. For an image disc.iso the partial name is
    // .disc.iso.partial in the same folder.
    for (const ToolCall& call : calls_.disc) {
        script_.push_back(scriptLine(call.tool == "genisoimage" ? masterCall(places_.out, places_.iso, scriptPartial)
                                                                : call));
    }
    ScriptLine move;
    // These moves stand after the disc calls, so the previous disc keeps its place until the new
    // one has been built.
    for (const auto& [now, old] : previous) {
        move.shell += "if [ -e " + now + " ] || [ -L " + now + " ]; then mv " + now + " " + old +
                      "; echo \"build.sh: the previous \"" + now + "\" is now \"" + old +
                      "\"; remove it once the new disc plays\" >&2; fi\n";
    }
    // rmdir removes only an empty folder, so anything else left in the partial disc makes this
    // step fail instead of being lost.
    move.shell += std::string("mv ") + kPartialDisc + "/" + kVideoFolder + " " + kPartialDisc + "/" + kAudioFolder +
                  " ..\nrmdir " + kPartialDisc;
    if (!places_.iso.empty()) {
        // Both names lie in the same folder, so this is a plain rename and no half-copied image
        // can appear under the final name.
        move.shell += "\nmv " + shellQuote(path(scriptPartial)) + " " + shellQuote(path(places_.iso));
    }
    script_.push_back(move);

    const fs::path script = kit / kBuildScriptName;
    if (!saveText(buildScript(script_), script)) {
        return kExitOutputFailed;
    }
    std::error_code code;
    // Adds the right to run to the permissions the file already has. A failure is not reported:
    // the script is written by then and can still be handed to a shell.
    fs::permissions(script, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, code);
    report_.progress(path(places_.out / kKitFolder) + ": the authoring kit (pictures, spumux and dvdauthor files, build.sh)");
    return kExitOk;
}

// Takes the pages by value, because the stages fill them in and use up their opened designs. A
// stop between two stages skips the rest but leaves the status as it was, possibly kExitOk, so the
// caller has to ask runs.stopped() as well before taking the kit as complete.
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
