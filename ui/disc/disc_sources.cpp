/*
 * Turns what the user names into things to show: a menu page from a design file or an asset
 * folder, and a film's length and frames through ffprobe and ffmpeg. loadPage fills one LoadedPage
 * by either route and composes its picture at the end, once design and pictures are both there.
 * Failures come back as words for the user in a `problem` text, not as exceptions from this code.
 * The film functions each run a tool and use its result before returning, so a caller waits for
 * them.
 */
#include "ui/disc/disc_sources.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "analysis/analyze.h"
#include "check/check_design.h"
#include "dvd/build_progress.h"
#include "dvd/menu_pictures.h"
#include "dvd/tool_calls.h"
#include "dvd/tool_runner.h"
#include "generate/generate.h"
#include "generate/format_record.h"
#include "generate/menu_description_reader.h"
#include "imaging/file_spec.h"
#include "imaging/image_importer.h"
#include "screen/highlights.h"

namespace kestrel::disc {

namespace fs = std::filesystem;

namespace {

// The page on a set as the television view first shows it: Normal, the first button in Select.
QImage pagePicture(const MenuDesign& design, const screen::PagePictures& pictures)
{
    // composeMenuFrame reports texts that do not fit here; this picture does not use the report.
    std::vector<screen::TextOverflow> overflows;
    const QImage frame = screen::composeMenuFrame(design, pictures, {}, {}, overflows);
    const screen::SlotMap slotMap = screen::mapSlots(pictures.subpicture, design.stateColors[0]);
    const QImage normal = screen::statePicture(slotMap, design, 1);
    const std::vector<screen::Highlight> highlights = screen::pageHighlights(design);
    // Without a button there is nothing to show in Select, so the Normal picture alone is laid
    // over the frame.
    if (highlights.empty()) {
        return screen::blendOver(frame, normal);
    }
    return screen::screenPicture(frame, normal, screen::statePicture(slotMap, design, 2), highlights.front().rect);
}

// A user's file for ffmpeg and ffprobe: absolute, as a file: URL, so that no name is taken for
// an option or a protocol.
std::string fileUrl(const std::string& file)
{
    // The path becomes absolute against the current folder: "-clip.mpg" in /films is passed as
    // "file:/films/-clip.mpg".
    return "file:" + pathToUtf8(fs::absolute(pathFromUtf8(file)).lexically_normal());
}

}  // namespace

LoadedPage loadPage(const std::string& source)
{
    LoadedPage page;
    const fs::path where = pathFromUtf8(source);
    std::error_code code;
    // With an error code, a path that cannot be examined gives false instead of an exception and
    // falls through to the last branch.
    if (fs::is_directory(where, code)) {
        page.folder = true;
        AssetFolderProblem problem;
        // Tested first so that a folder of another kind gets advice on what to choose, rather than
        // a reading error.
        if (!fs::exists(where / "GP1.txt", code)) {
            page.problem = "the folder has no GP1.txt; give a design file, or a folder written by OK in the settings "
                           "dialog or by kestrel generate";
            return page;
        }
        // As kestrel dvd reads the folder: GP1.txt and the format record with its standard and aspect.
        if (!readAssetFolder(where, page.design, problem)) {
            page.problem = problem.file + ": " + problem.message;
            return page;
        }
        if (!dvd::loadPagePictures(where, page.design, page.pictures, page.problem)) {
            return page;
        }
    } else if (fs::exists(where, code)) {
        FileSpec spec;
        pathToFileSpec(source, spec);
        // Opened and parsed once: the check, analysis and the pictures share it.
        ImageImporter importer(spec);
        std::string reason;
        // The check is more than the picture needs. If it fails, its findings are cleared and the
        // design is analyzed alone, so the page can still be shown; only when that fails too is
        // the source refused.
        if (!analyzeAndCheckDesign(importer, page.design, page.findings, &reason)) {
            page.findings.clear();
            if (!analyzeDesign(importer, page.design, &reason)) {
                page.problem = reason;
                return page;
            }
        }
        // The pictures as the build writes them (the thumbnails' masks fitted), from a scratch folder.
        QTemporaryDir scratch;
        // QTemporaryDir deletes the folder at the end of this branch, so the pictures have to be
        // loaded before it closes.
        FileSpec folder;
        pathToFileSpec(scratch.path().toStdString(), folder);
        const std::vector<OutputFailure> failures = generateMenuAssets(importer, folder, page.design);
        if (!scratch.isValid() || !failures.empty()) {
            page.problem = failures.empty() ? std::string("no scratch folder for its pictures")
                                            : failures.front().fileName + ": " + failures.front().reason;
            return page;
        }
        // Kept across the loading and put back after it, so the page ends with the frame it had
        // before its pictures were read.
        const DesignFrame frame = page.design.frame;
        if (!dvd::loadPagePictures(pathFromUtf8(scratch.path().toStdString()), page.design, page.pictures,
                                   page.problem)) {
            return page;
        }
        page.design.frame = frame;
    } else {
        page.problem = "no such file or folder";
        return page;
    }
    page.picture = pagePicture(page.design, page.pictures);
    // Set only here, after every early return, so a page with a `problem` is not marked as loaded.
    page.ok = true;
    return page;
}

std::string findingsWords(const std::vector<Finding>& findings)
{
    // Indexed by the severity's number, which must stay 0 to 2 in the order of `names` below.
    int counts[3] = {0, 0, 0};
    for (const Finding& finding : findings) {
        ++counts[int(finding.severity)];
    }
    static const char* const names[3][2] = {{"note", "notes"}, {"warning", "warnings"}, {"error", "errors"}};
    std::string words;
    // Counts down so that the gravest come first: two errors and one note give "2 errors, 1 note".
    for (int severity = 2; severity >= 0; --severity) {
        if (counts[severity] > 0) {
            words += (words.empty() ? "" : ", ") + std::to_string(counts[severity]) + " " +
                     names[severity][counts[severity] == 1 ? 0 : 1];
        }
    }
    return words.empty() ? "no findings" : words;
}

FilmFacts probeFilm(const std::string& file)
{
    FilmFacts facts;
    dvd::ToolCall call;
    call.tool = "ffprobe";
    call.arguments = dvd::durationProbeArguments(fileUrl(file));
    call.what = "reading " + file;
    const dvd::RunResult result = dvd::ToolRunner({}).run(call);
    // Two failures end up as nullopt: the tool did not finish properly, or it did and printed no
    // length. The message below tells them apart.
    const std::optional<std::int64_t> duration =
        result.done() ? dvd::parseProbedDuration(result.standardOutput) : std::nullopt;
    if (!duration) {
        facts.problem = result.done() ? "ffprobe finds no length in it: is it a film?"
                                      : dvd::lastLinesOf(result.messages, 2);
        // Line ends and spaces are trimmed so that a message of nothing else becomes empty and
        // gets the general wording.
        while (!facts.problem.empty() && (facts.problem.back() == '\n' || facts.problem.back() == ' ')) {
            facts.problem.pop_back();
        }
        if (facts.problem.empty()) {
            facts.problem = "ffprobe cannot read it";
        }
        return facts;
    }
    facts.ok = true;
    facts.durationMs = *duration;
    return facts;
}

QImage frameAt(const std::string& file, std::int64_t ms, int width, std::string& problem)
{
    dvd::ToolCall call;
    call.tool = "ffmpeg";
    char seconds[32];
    // ffmpeg takes seconds: 12500 ms becomes "12.500". Even the largest 64-bit count fits the
    // buffer.
    std::snprintf(seconds, sizeof seconds, "%.3f", double(ms) / 1000.0);
    // -ss stands before -i, so ffmpeg seeks in the input instead of decoding all that comes
    // before. The height of -2 follows from the width, keeping the proportions and an even number.
    // The one frame comes back as PNG on standard output, with no file in between.
    call.arguments = {"-nostdin", "-v",     "error",       "-ss", seconds, "-i", fileUrl(file), "-frames:v", "1",
                      "-vf",      "scale=" + std::to_string(width) + ":-2", "-f", "image2pipe", "-c:v", "png",
                      "pipe:1"};
    call.what = "taking a frame of " + file;
    const dvd::RunResult result = dvd::ToolRunner({}).run(call);
    QImage image;
    if (result.done()) {
        image.loadFromData(QByteArray(result.standardOutput.data(), qsizetype(result.standardOutput.size())), "PNG");
    }
    // Covers both a failed run and one that gave no readable picture, as with a time past the
    // film's end. `problem` is left untouched on success.
    if (image.isNull()) {
        problem = result.done() ? "no frame there" : dvd::lastLinesOf(result.messages, 2);
    }
    return image;
}

std::int64_t thumbnailMs(bool hasStart, std::int64_t startMs, std::int64_t durationMs)
{
    if (!hasStart) {
        // Without a start, the picture is taken at a fixed share of the film's length, rounded to
        // a whole millisecond.
        return std::int64_t(std::llround(double(durationMs) * dvd::kThumbnailShare));
    }
    const std::int64_t later = startMs + std::int64_t(dvd::kChapterThumbnailDelay * 1000.0);
    // If the delay would reach the end of the film or pass it, the start itself is used, so a
    // start close to the end still gets a picture.
    return later < durationMs ? later : startMs;
}

}  // namespace kestrel::disc
