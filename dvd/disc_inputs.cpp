#include "dvd/disc_inputs.h"

#include <set>
#include <system_error>

#include "analysis/analyze.h"
#include "core/exit_status.h"
#include "dvd/picture_io.h"
#include "dvd/stop_signals.h"
#include "dvd/tool_runner.h"
#include "generate/format_record.h"
#include "generate/menu_description_reader.h"
#include "imaging/file_spec.h"
#include "subtitles/subtitle_reader.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

std::string path(const fs::path& p) { return pathToUtf8(p); }

std::string pagesWords(int pageCount)
{
    return pageCount == 1 ? "is 1 page" : "are " + std::to_string(pageCount) + " pages";
}

}  // namespace

bool loadPages(const std::vector<std::string>& sources, std::vector<PageInput>& pages, StageReport& report)
{
    bool ok = true;
    for (const std::string& source : sources) {
        PageInput page;
        page.source = source;
        page.sourcePath = pathFromUtf8(source);
        std::error_code code;
        if (fs::is_directory(page.sourcePath, code)) {
            page.folder = true;
            AssetFolderProblem problem;
            const fs::path description = page.sourcePath / "GP1.txt";
            std::string why;
            if (!fs::exists(description, code)) {
                report.error(source + ": the folder has no GP1.txt; give a design file, or a folder "
                                      "written by kestrel generate or by OK in the settings dialog");
                ok = false;
            } else if (!readAssetFolder(page.sourcePath, page.design, problem)) {
                // GP1.txt and the format record, whose standard and aspect the page takes.
                report.error(path(page.sourcePath / problem.file) + ": " + problem.message);
                ok = false;
            } else if (!loadPagePictures(page.sourcePath, page.design, page.pictures, why)) {
                report.error(path(page.sourcePath) + "/" + why);
                ok = false;
            }
        } else if (fs::exists(page.sourcePath, code)) {
            FileSpec spec;
            pathToFileSpec(source, spec);
            std::string reason;
            if (!analyzeDesign(spec, page.design, &reason)) {
                report.error(source + ": " + reason);
                ok = false;
            }
        } else {
            report.error(source + ": no such file or folder");
            ok = false;
        }
        pages.push_back(std::move(page));
    }
    return ok;
}

std::vector<MenuDesign> designsOf(const std::vector<PageInput>& pages)
{
    std::vector<MenuDesign> out;
    for (const PageInput& page : pages) {
        out.push_back(page.design);
    }
    return out;
}

Problems applyTexts(std::vector<PageInput>& pages, const std::vector<TextRequest>& texts)
{
    Problems problems;
    const int pageCount = int(pages.size());
    const auto usage = [&problems](std::string text) {
        problems.push_back(Problem{ProblemKind::Usage, std::move(text)});
    };
    std::set<std::pair<int, ButtonId>> given;
    for (const TextRequest& t : texts) {
        if (t.page > pageCount) {
            usage("--text " + t.option + ": there " + pagesWords(pageCount));
            continue;
        }
        PageInput& page = pages[std::size_t(t.page - 1)];
        if (!rectHasArea(page.design.actionRegions.rects[t.key])) {
            usage("--text " + t.option + ": page " + std::to_string(t.page) + " has no " +
                  (t.key == kButtonMain ? std::string("main text area") : "text area for button " + buttonName(t.key)));
            continue;
        }
        if (!given.insert({t.page, t.key}).second) {
            usage("--text " + t.option + ": that text area already has a text");
            continue;
        }
        page.texts[t.key] = t.text;
    }
    return problems;
}

Problems checkPlaces(const std::vector<PageInput>& pages, const DvdOptions& options)
{
    Problems problems;
    const auto usage = [&problems](std::string text) {
        problems.push_back(Problem{ProblemKind::Usage, std::move(text)});
    };
    // A folder page must not be where another page's assets are about to go.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i].folder) {
            continue;
        }
        for (std::size_t k = 0; k < pages.size(); ++k) {
            const fs::path target = pathFromUtf8(options.outdir) / pageFolderName(int(k + 1));
            std::error_code code;
            if (k != i && fs::equivalent(pages[i].sourcePath, target, code)) {
                usage(pages[i].source + ": page " + std::to_string(k + 1) +
                      "'s assets are written into this folder; copy it elsewhere first, or give it as page " +
                      std::to_string(k + 1));
            }
        }
    }
    if (!options.iso.empty()) {
        const fs::path iso = fs::absolute(pathFromUtf8(options.iso));
        std::error_code code;
        if (fs::is_directory(iso, code)) {
            usage("--iso " + options.iso + ": that is a folder; give the name of the image file");
        } else {
            // A missing folder is made with OUTDIR's; one that is a file cannot be.
            for (fs::path folder = iso.parent_path(); !folder.empty(); folder = folder.parent_path()) {
                if (fs::exists(folder, code)) {
                    if (!fs::is_directory(folder, code)) {
                        usage("--iso " + options.iso + ": " + path(folder) +
                              " is a file, so the image's folder cannot be made there");
                    }
                    break;
                }
                if (folder == folder.parent_path()) {
                    break;
                }
            }
        }
    }
    return problems;
}

bool checkTitleFiles(const TitleChoice& choice, StageReport& report)
{
    bool ok = true;
    for (const auto& [where, request] : choice.chosen) {
        std::error_code code;
        const fs::path file = pathFromUtf8(request.file);
        if (fs::is_regular_file(file, code)) {
            continue;
        }
        ok = false;
        if (fs::exists(file, code)) {
            report.error("--title " + request.option + ": not a file");
            continue;
        }
        std::string line = "--title " + request.option + ": no such file";
        const std::size_t equals = request.option.find('=');
        const std::string whole = equals == std::string::npos ? std::string() : request.option.substr(equals + 1);
        if (request.startMs) {
            line += " " + request.file + " (the text after the last '@' was read as the time to start at";
            if (!whole.empty() && fs::is_regular_file(pathFromUtf8(whole), code)) {
                line += "; to play the file " + whole + " from its start, write " + whole + "@0";
            }
            line += ")";
        }
        report.error(line);
    }
    return ok;
}

bool checkSubtitleFiles(const std::vector<SubtitleOption>& subtitles, StageReport& report)
{
    bool ok = true;
    for (const SubtitleOption& option : subtitles) {
        subtitles::Track track;
        std::string error;
        std::error_code code;
        if (!fs::is_regular_file(pathFromUtf8(option.subtitleFile), code)) {
            report.error("--subtitles " + option.option + ": " + option.subtitleFile + ": no such file");
            ok = false;
        } else if (!subtitles::readSubtitleFile(pathFromUtf8(option.subtitleFile), track, error)) {
            report.error("--subtitles " + option.option + ": " + error);
            ok = false;
        }
    }
    return ok;
}

bool checkMenuFiles(const std::vector<MenuAudioRequest>& sounds, const std::string& intro, StageReport& report)
{
    bool ok = true;
    const auto check = [&ok, &report](const std::string& option, const std::string& file) {
        std::error_code code;
        if (!fs::is_regular_file(pathFromUtf8(file), code)) {
            report.error(option + ": " + file + (fs::exists(pathFromUtf8(file), code) ? ": not a file" : ": no such file"));
            ok = false;
        }
    };
    for (const MenuAudioRequest& sound : sounds) {
        check("--menu-audio " + sound.option, sound.file);
    }
    if (!intro.empty()) {
        check("--intro", intro);
    }
    return ok;
}

int checkTools(bool iso, StageReport& report, bool planOnly)
{
    std::vector<std::string> tools = planOnly ? std::vector<std::string>{"ffprobe"}
                                              : std::vector<std::string>{"ffmpeg", "ffprobe", "spumux", "dvdauthor"};
    if (iso && !planOnly) {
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
        report.error(tool + " is not installed; it comes with the Debian package " + packageOfTool(tool));
        packages.insert(packageOfTool(tool));
    }
    std::string list;
    for (const std::string& p : packages) {
        list += " " + p;
    }
    report.error("install it with: apt-get install" + list + " (or use --kit-only to write the kit without building)");
    return kExitUnavailable;
}

RunResult::Status probeFilms(const FilmPlan& films, const DesignFrame& disc, const StopSignals& stop,
                             std::vector<MediaFacts>& facts, StageReport& report)
{
    RunWatch watch;
    watch.stopRequested = [&stop] { return stop.requested(); };
    RunResult::Status status = RunResult::Status::Done;
    facts.assign(films.films.size(), MediaFacts{});
    for (std::size_t i = 0; i < films.films.size(); ++i) {
        const Film& film = films.films[i];
        const ProbeResult probe = probeMedia(film.file, disc, watch);
        if (probe.status == RunResult::Status::Stopped || stop.requested()) {
            return RunResult::Status::Stopped;
        }
        if (probe.status != RunResult::Status::Done) {
            report.error(film.file + ": " + probe.error);
            status = RunResult::Status::Failed;
            continue;
        }
        facts[i] = probe.facts;
    }
    return status;
}

RunResult::Status probeMenuMedia(DiscInputs& inputs, const StopSignals& stop, StageReport& report, bool intro)
{
    RunWatch watch;
    watch.stopRequested = [&stop] { return stop.requested(); };
    RunResult::Status status = RunResult::Status::Done;
    for (DiscInputs::Sound& sound : inputs.sounds) {
        ProbeResult probe = probeMedia(sound.file, inputs.frame, watch);
        if (probe.status == RunResult::Status::Stopped || stop.requested()) {
            return RunResult::Status::Stopped;
        }
        // Sound alone is what a menu wants; a film's first sound track does as well.
        const bool sounds = probe.facts.readable && probe.facts.hasAudio && probe.facts.duration > 0;
        if (!sounds) {
            const std::string why = !probe.facts.readable ? probe.error
                                    : !probe.facts.hasAudio
                                        ? std::string("it has no sound")
                                        : std::string("ffprobe finds no length in it");
            report.error("--menu-audio " + sound.request.option + ": " + sound.file + ": " + why);
            status = RunResult::Status::Failed;
            continue;
        }
        sound.facts = probe.facts;
    }
    if (intro && !inputs.intro.file.empty()) {
        const ProbeResult probe = probeMedia(inputs.intro.file, inputs.frame, watch);
        if (probe.status == RunResult::Status::Stopped || stop.requested()) {
            return RunResult::Status::Stopped;
        }
        if (probe.status != RunResult::Status::Done) {
            report.error("--intro " + inputs.intro.option + ": " + inputs.intro.file + ": " + probe.error);
            status = RunResult::Status::Failed;
        } else {
            inputs.intro.facts = probe.facts;
        }
    }
    return status;
}

bool checkChapterTimes(const FilmPlan& films, const std::vector<MediaFacts>& facts, StageReport& report)
{
    bool ok = true;
    for (std::size_t i = 0; i < films.films.size(); ++i) {
        if (facts[i].duration <= 0) {
            continue;
        }
        const std::string error = chapterBeyondEndError(films.films[i], std::int64_t(facts[i].duration * 1000.0));
        if (!error.empty()) {
            report.error(error);
            ok = false;
        }
    }
    return ok;
}

}  // namespace kestrel::dvd
