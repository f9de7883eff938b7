/*
 * Turns the options of a run into the inputs of a disc, gathering what is wrong with them as
 * problems. readInputs drives the work in stages: parse the option values, read the pages, check
 * the values against those pages, check that the named files are there, and last look for the
 * tools. Between stages it returns early when refuses() says the problems so far stop the run, so
 * a later stage can rely on the earlier ones. Within a stage the problems are collected together,
 * in the order in which they are to be reported.
 */
#include "dvd/disc_inputs.h"

#include <optional>
#include <set>
#include <system_error>

#include "analysis/analyze.h"
#include "dvd/dvd_request.h"
#include "dvd/kit_names.h"
#include "dvd/size_model.h"
#include "dvd/tool_runner.h"
#include "generate/format_record.h"
#include "generate/menu_description_reader.h"
#include "imaging/file_spec.h"
#include "imaging/image_importer.h"
#include "subtitles/subtitle_reader.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

std::string path(const fs::path& p) { return pathToUtf8(p); }

// Completes a message that begins with "there": 1 gives "is 1 page", 3 gives "are 3 pages".
std::string pagesWords(int pageCount)
{
    return pageCount == 1 ? "is 1 page" : "are " + std::to_string(pageCount) + " pages";
}

// Every page read; each one that cannot be read is a Refused problem.
Problems loadPages(const std::vector<std::string>& sources, std::vector<PageInput>& pages)
{
    // A folder is read from its GP1.txt and pictures, a file is analyzed as a design. The
    // error_code forms of the file tests keep an unreadable path from throwing; it ends up as a
    // problem instead.
    Problems problems;
    const auto refuse = [&problems](std::string text) {
        problems.push_back(Problem{ProblemKind::Refused, std::move(text)});
    };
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
            // Tested apart from the reader so that a folder of the wrong kind gets a message that
            // says what to give instead.
            if (!fs::exists(description, code)) {
                refuse(source + ": the folder has no GP1.txt; give a design file, or a folder "
                                "written by kestrel generate or by OK in the settings dialog");
            } else if (!readAssetFolder(page.sourcePath, page.design, problem)) {
                // GP1.txt and the format record, whose standard and aspect the page takes.
                refuse(path(page.sourcePath / problem.file) + ": " + problem.message);
            } else if (!loadPagePictures(page.sourcePath, page.design, page.pictures, why)) {
                // `why` is joined straight after the folder and a slash, so it has to begin with a
                // name inside that folder.
                refuse(path(page.sourcePath) + "/" + why);
            }
        } else if (fs::exists(page.sourcePath, code)) {
            FileSpec spec;
            pathToFileSpec(source, spec);
            // The importer stays with the page through a shared pointer, so the opened design
            // outlives this function.
            page.designFile = std::make_shared<ImageImporter>(spec);
            std::string reason;
            if (!analyzeDesign(*page.designFile, page.design, &reason)) {
                refuse(source + ": " + reason);
            }
        } else {
            refuse(source + ": no such file or folder");
        }
        // A page that was refused is stored as well, which keeps the position in `pages` equal to
        // the page number less one. readInputs must look at the problems before it uses the pages.
        pages.push_back(std::move(page));
    }
    return problems;
}

// The copies keep the order of the pages, so index 0 is page 1 here too. They are made before
// applyTexts runs, which does them no harm: it changes a page's texts and not its design.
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
    // Holds the areas that have received a text in this call. The first text for an area stays and
    // a later one is a problem, instead of silently replacing it.
    std::set<std::pair<int, ButtonId>> given;
    for (const TextRequest& t : texts) {
        if (t.page > pageCount) {
            usage("--text " + t.option + ": there " + pagesWords(pageCount));
            continue;
        }
        PageInput& page = pages[std::size_t(t.page - 1)];
        // Texts are tested against the action regions, whereas chooseTitles tests titles against
        // the button regions, so a button may be valid for one option and not for the other.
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
        // Every folder page is compared with the output folder of every other page. With page 1
        // read from OUTDIR's folder for page 2, i is 0 and k is 1: writing page 2 would overwrite
        // what page 1 is read from. A page that already sits in its own output folder (k equal to
        // i) is allowed.
        for (std::size_t k = 0; k < pages.size(); ++k) {
            const fs::path target = pathFromUtf8(options.outdir) / pageFolderName(int(k + 1));
            std::error_code code;
            // equivalent compares the folders themselves and not their spelling, so a link or a
            // relative path is caught. When the target does not exist yet it returns false, which
            // means there is no clash.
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
                // The walk goes up to the nearest ancestor that exists and judges that one alone.
                // For /a/b/c/x.iso with only /a present it tries /a/b/c, then /a/b, then stops at
                // /a, which must be a folder for the others to be made in it.
                if (fs::exists(folder, code)) {
                    if (!fs::is_directory(folder, code)) {
                        usage("--iso " + options.iso + ": " + path(folder) +
                              " is a file, so the image's folder cannot be made there");
                    }
                    break;
                }
                // The root is its own parent, so without this test the loop would not end there.
                if (folder == folder.parent_path()) {
                    break;
                }
            }
        }
    }
    return problems;
}

// Tests the names as they were given and not their filmKey form, so that the messages show what
// the user typed. A file that two buttons play is tested, and reported, once for each.
Problems checkTitleFiles(const TitleChoice& choice)
{
    Problems problems;
    for (const auto& [where, request] : choice.chosen) {
        std::error_code code;
        const fs::path file = pathFromUtf8(request.file);
        if (fs::is_regular_file(file, code)) {
            continue;
        }
        if (fs::exists(file, code)) {
            problems.push_back(Problem{ProblemKind::Refused, "--title " + request.option + ": not a file"});
            continue;
        }
        std::string line = "--title " + request.option + ": no such file";
        const std::size_t equals = request.option.find('=');
        // The value after the first '=', with its '@' part still on it; a further '=' belongs to
        // the file name.
        const std::string whole = equals == std::string::npos ? std::string() : request.option.substr(equals + 1);
        // A file name may itself contain '@'. For 1:2=clip@5 the file looked for is "clip"; if
        // that is missing but a file "clip@5" exists, the message suggests writing clip@5@0, where
        // the last '@' is again the one that is split off.
        if (request.startMs) {
            line += " " + request.file + " (the text after the last '@' was read as the time to start at";
            if (!whole.empty() && fs::is_regular_file(pathFromUtf8(whole), code)) {
                line += "; to play the file " + whole + " from its start, write " + whole + "@0";
            }
            line += ")";
        }
        problems.push_back(Problem{ProblemKind::Refused, line});
    }
    return problems;
}

Problems checkSubtitleFiles(const std::vector<SubtitleOption>& subtitles)
{
    Problems problems;
    for (const SubtitleOption& option : subtitles) {
        // The track is read only to learn whether the file can be parsed, and is then dropped.
        subtitles::Track track;
        std::string error;
        std::error_code code;
        if (!fs::is_regular_file(pathFromUtf8(option.subtitleFile), code)) {
            problems.push_back(Problem{ProblemKind::Refused,
                                       "--subtitles " + option.option + ": " + option.subtitleFile + ": no such file"});
        } else if (!subtitles::readSubtitleFile(pathFromUtf8(option.subtitleFile), track, error)) {
            problems.push_back(
                Problem{ProblemKind::Refused, "--subtitles " + option.option + ": " + option.subtitleFile + ": " + error});
        }
    }
    return problems;
}

Problems checkMenuFiles(const std::vector<MenuAudioRequest>& sounds, const std::string& intro)
{
    Problems problems;
    // Shared by both kinds of option; `option` is the full text that the message starts with.
    const auto check = [&problems](const std::string& option, const std::string& file) {
        std::error_code code;
        if (!fs::is_regular_file(pathFromUtf8(file), code)) {
            problems.push_back(Problem{ProblemKind::Refused, option + ": " + file +
                                                                 (fs::exists(pathFromUtf8(file), code) ? ": not a file"
                                                                                                       : ": no such file")});
        }
    };
    for (const MenuAudioRequest& sound : sounds) {
        check("--menu-audio " + sound.option, sound.file);
    }
    if (!intro.empty()) {
        check("--intro", intro);
    }
    return problems;
}

// Every tool the build runs must be on PATH (ffprobe alone for `planOnly`, which only reads
// the films): an Unavailable problem for each that is not, and one more with the packages to
// install.
Problems checkTools(bool iso, bool planOnly)
{
    std::vector<std::string> tools = planOnly ? std::vector<std::string>{"ffprobe"}
                                              : std::vector<std::string>{"ffmpeg", "ffprobe", "spumux", "dvdauthor"};
    // The image tool is needed only when an image is asked for and will really be built.
    if (iso && !planOnly) {
        tools.push_back("genisoimage");
    }
    std::vector<std::string> missing;
    for (const std::string& tool : tools) {
        if (findTool(tool).empty()) {
            missing.push_back(tool);
        }
    }
    Problems problems;
    if (missing.empty()) {
        return problems;
    }
    // A set, so that a package which brings two of the missing tools appears once in the install
    // command.
    std::set<std::string> packages;
    for (const std::string& tool : missing) {
        problems.push_back(Problem{ProblemKind::Unavailable,
                                   tool + " is not installed; it comes with the Debian package " + packageOfTool(tool)});
        packages.insert(packageOfTool(tool));
    }
    std::string list;
    for (const std::string& p : packages) {
        list += " " + p;
    }
    problems.push_back(Problem{ProblemKind::Unavailable, "install it with: apt-get install" + list +
                                                             " (or use --kit-only to write the kit without building)"});
    return problems;
}

}  // namespace

ReadInputs readInputs(const DvdOptions& options)
{
    ReadInputs read;
    // Both names refer into `read`, so each early return below hands back whatever has been filled
    // in up to then.
    Problems& problems = read.problems;
    DiscInputs& inputs = read.inputs;
    std::vector<std::string> malformed;
    const OptionValues values = parseOptionValues(options, malformed);
    // Nothing else is looked at when a value cannot be parsed: the checks below work on the parsed
    // values.
    if (!malformed.empty()) {
        for (const std::string& line : malformed) {
            problems.push_back(Problem{ProblemKind::Usage, line});
        }
        return read;
    }
    // Plain assignment loses nothing, as the list is still empty at this point.
    problems = loadPages(options.pages, read.pages);
    if (refuses(problems)) {
        return read;
    }

    inputs.designs = designsOf(read.pages);
    inputs.choice = chooseTitles(inputs.designs, values.titles, options.placeholderTitles, values.playAll);
    // The order of these appends is the order of the report. The buttons without a title come
    // after the problems of the texts, which is why chooseTitles returns them in a separate list.
    append(problems, inputs.choice.problems);
    append(problems, applyTexts(read.pages, values.texts));
    append(problems, inputs.choice.missing);
    append(problems, checkPlaces(read.pages, options));
    const std::optional<DisplayAspect> aspect = aspectOption(options.aspect, problems);
    inputs.frame = chooseDiscFrame(inputs.designs, aspect, problems);
    // Films are planned only from values free of usage problems, the aspect and the places
    // included. Otherwise inputs.films stays empty and the subtitle options are not matched
    // against it.
    if (!hasKind(problems, ProblemKind::Usage)) {
        inputs.films = chooseFilms(inputs.choice, values.chapters, problems);
        append(problems, checkSubtitleFilms(inputs.films, values.subtitles));
    }
    std::string mediumError;
    // An empty option means dvd5; the default goes through the same parser as a given value.
    if (const std::optional<Medium> medium = parseMedium(options.medium.empty() ? "dvd5" : options.medium, mediumError)) {
        inputs.medium = *medium;
    } else {
        problems.push_back(Problem{ProblemKind::Usage, mediumError});
    }
    if (options.planOnly && options.kitOnly) {
        problems.push_back(Problem{ProblemKind::Usage, "--plan reads the films, --kit-only does not: give one of them"});
    }
    if (options.json && !options.planOnly) {
        problems.push_back(Problem{ProblemKind::Usage, "--json goes with --plan"});
    }
    // The problems of all the option values are gathered before this return, so the disk is
    // searched for the named files only when the command itself makes sense.
    if (refuses(problems)) {
        return read;
    }

    append(problems, checkTitleFiles(inputs.choice));
    append(problems, checkSubtitleFiles(values.subtitles));
    append(problems, checkMenuFiles(values.sounds, options.intro));
    if (refuses(problems)) {
        return read;
    }
    inputs.subtitles = values.subtitles;
    for (const MenuAudioRequest& sound : values.sounds) {
        // The request keeps the name as given for messages, the key identifies the file, and the
        // facts start out empty.
        inputs.sounds.push_back(DiscInputs::Sound{sound, filmKey(sound.file), MediaFacts{}});
    }
    if (!options.intro.empty()) {
        inputs.intro.file = filmKey(options.intro);
        inputs.intro.option = options.intro;
    }
    // One empty entry for each film, so that facts[i] belongs to films[i].
    inputs.facts.assign(inputs.films.films.size(), MediaFacts{});
    // The kit alone is written without running any tool, so none has to be installed for it. This
    // check comes last and does not return early: the inputs are complete even when a tool is
    // missing, and the caller has to look at the problems.
    if (!options.kitOnly) {
        append(problems, checkTools(!options.iso.empty(), options.planOnly));
    }
    return read;
}

}  // namespace kestrel::dvd
