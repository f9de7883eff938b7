/*
 * Holds a planned build against the folder it will write into, then opens the private folder the
 * build works in. checkOutdir fills an OutdirCheck in a fixed order: lock, record, recovery,
 * planned names, inputs, then conflicts and room; it stops early at a failed lock or a refused
 * input. The two later calls work on that same OutdirCheck, so the lock and the planned names are
 * shared by all three. What may be replaced is decided by asking ownership() or ownImage() about
 * what stands at a place, never by its name alone. openBuildFolder makes OUTDIR when it is
 * missing, and checkOutdirAgain repeats the conflict checks on the stored names.
 */
#include "dvd/disc_outputs.h"

#include <optional>
#include <system_error>

#include "core/exit_status.h"
#include "dvd/kit_plan.h"
#include "dvd/kit_names.h"
#include "dvd/size_model.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

std::string path(const fs::path& p) { return pathToUtf8(p); }

// Lists the files where the build writes that are not Kestrel's.
void reportForeign(const DiscPlaces& places, const RecordReading& reading, const std::vector<std::string>& foreign,
                   bool meanwhile, StageReport& report)
{
    // The list is cut at ten names: 13 files give ten lines and "and 3 more".
    std::string list;
    for (std::size_t i = 0; i < foreign.size() && i < 10; ++i) {
        list += "\n    " + path(places.out / pathFromUtf8(foreign[i]));
    }
    if (foreign.size() > 10) {
        list += "\n    and " + std::to_string(foreign.size() - 10) + " more";
    }
    const bool one = foreign.size() == 1;
    report.error(std::string(one ? "a file where the build writes is not Kestrel's (Kestrel did not write it, or it "
                                   "changed since), so it is kept as it is:"
                                 : "files where the build writes are not Kestrel's (Kestrel did not write them, or "
                                   "they changed since), so they are kept as they are:") +
                 list +
                 (meanwhile ? std::string(one ? "\n  It came while the build ran, so nothing of the build was moved in."
                                              : "\n  They came while the build ran, so nothing of the build was "
                                                "moved in.")
                            : std::string()) +
                 (one ? "\n  Move it away (or give another output folder), then run again."
                      : "\n  Move them away (or give another output folder), then run again."));
    // When the record is unreadable or of the older kind, files that Kestrel wrote turn up in the
    // list as well, so the message has to say why.
    if (!reading.problem.empty()) {
        report.error("  (the record of Kestrel's files cannot be read, so no file here counts as Kestrel's)");
    } else if (reading.record.older) {
        report.error("  (the record of Kestrel's files is an older Kestrel's, which names the files alone, so no file "
                     "here counts as Kestrel's)");
    }
}

// Whether OUTDIR can take this build: nothing of the user's where a file of the build goes,
// the disc folders Kestrel's own, and room for everything. `meanwhile`: checked again at the
// build's end, before anything moves in. Returns the exit status.
int checkOutputs(const DiscPlaces& places, const RecordReading& reading, const std::vector<std::string>& planned,
                 const SpaceNeed& need, bool kitOnly, bool meanwhile, StageReport& report)
{
    const OutputRecord& record = reading.record;
    const std::vector<std::string> foreign = foreignFiles(places.out, record, planned);
    std::string why;
    std::vector<std::string> discFolders;
    // A kit alone writes neither disc folders nor an image, so what stands in their places does
    // not stop it.
    if (!kitOnly) {
        // Something left at the aside path would be in the way when this build sets the current
        // folder or image aside. symlink_status looks at the entry itself, so a link counts even
        // when its target is gone.
        for (const fs::path& target : discTargets(places)) {
            std::error_code code;
            if (fs::exists(fs::symlink_status(asidePath(target), code))) {
                discFolders.push_back(path(asidePath(target)) +
                                      " holds what an earlier build found there and could not put back (files that "
                                      "are not Kestrel's); move it away, then run again");
            }
        }
        for (const char* folder : kDiscFolders) {
            if (!replaceableDiscFolder(places.out, folder, record, why)) {
                discFolders.push_back(why);
            }
        }
        if (!places.iso.empty() && !replaceableImage(places.out, record, places.iso, why)) {
            discFolders.push_back(why);
        }
    }
    if (!foreign.empty()) {
        reportForeign(places, reading, foreign, meanwhile, report);
    }
    for (const std::string& line : discFolders) {
        report.error(line);
    }
    // Conflicts have all been reported by now, so one run shows everything that must be moved.
    // Room is measured only when nothing is in the way.
    if (!foreign.empty() || !discFolders.empty()) {
        return kExitOutputFailed;
    }
    // A need of zero passes, and so does a disk whose free space cannot be found out: only a known
    // shortage stops the build.
    const auto tooSmall = [&report](const fs::path& where, std::uint64_t needed) {
        const std::optional<std::uint64_t> free = freeSpace(where);
        if (needed > 0 && free && *free < needed) {
            report.error(path(where) + ": the build needs about " + sizeWords(needed) + " there, and its disk has " +
                         sizeWords(*free) + " free; make room, or give a folder on a disk with more space");
            return true;
        }
        return false;
    };
    // Both places are measured before the result is formed, so a shortage of room in OUTDIR does
    // not hide one at the image. The image's need is tested first, and its folder is not looked at
    // when that need is zero.
    const bool outFull = tooSmall(places.out, need.outdir);
    const bool imageFull = need.image > 0 && tooSmall(places.iso.parent_path(), need.image);
    return outFull || imageFull ? kExitOutputFailed : kExitOk;
}

// The files the build reads: the pages' designs and folders, the films, their subtitle files,
// the pages' sounds; each with the words that name it for the user.
struct Input {
    std::string words;
    fs::path file;   // absolute, links resolved
};
// The opening film is among plan.titles, so the first loop over them covers it too. A placeholder
// reads no film, and a subtitle track with an index of 0 or more lies inside its film; a subtitle
// file of its own has track -1.
std::vector<Input> inputsOf(const DiscPlan& plan, const std::vector<PageInput>& pages)
{
    std::vector<Input> inputs;
    // weakly_canonical resolves the part of the path that exists, so two names for one file
    // through a linked folder compare equal. If it fails, the absolute path without its dots still
    // allows a comparison part by part.
    const auto add = [&inputs](std::string words, const fs::path& file) {
        std::error_code code;
        const fs::path resolved = fs::weakly_canonical(fs::absolute(file), code);
        inputs.push_back(Input{std::move(words), code ? fs::absolute(file).lexically_normal() : resolved});
    };
    for (const PageInput& page : pages) {
        add(page.source, page.sourcePath);
    }
    for (const DiscTitle& title : plan.titles) {
        if (!title.placeholder) {
            add(optionWords(title), pathFromUtf8(title.file));
        }
        for (const TitleSubtitle& subtitle : title.subtitles) {
            if (subtitle.track < 0 && !subtitle.file.empty()) {
                add("--subtitles " + subtitle.file, pathFromUtf8(subtitle.file));
            }
        }
    }
    for (const DiscPage& page : plan.pages) {
        if (!page.sound.file.empty()) {
            add("--menu-audio " + page.sound.option, pathFromUtf8(page.sound.file));
        }
    }
    return inputs;
}

// A file the build reads is never one it writes, nor inside a folder it replaces (VIDEO_TS),
// however it is named: each such input is refused (a usage error) before anything is written.
// The inputs that lie in OUTDIR otherwise are listed in `kept` (as record entries), so that
// no removal of the previous build's files takes them.
int checkInputs(const DiscPlaces& places, const DiscPlan& plan, const std::vector<PageInput>& pages,
                const std::vector<std::string>& planned, bool kitOnly, std::set<std::string>& kept, StageReport& report)
{
    std::error_code code;
    const fs::path out = fs::weakly_canonical(fs::absolute(places.out), code);
    struct Output {
        std::string entry;   // as the user sees it
        fs::path place;      // absolute, links resolved
        bool folder = false;
    };
    std::vector<Output> outputs;
    const auto resolved = [](const fs::path& p) {
        std::error_code ec;
        const fs::path r = fs::weakly_canonical(p, ec);
        return ec ? p.lexically_normal() : r;
    };
    // A planned entry that ends in '/' is a whole folder. The slash is taken off before the path
    // is built, because it can leave an empty last part, which within() would compare like a name.
    for (const std::string& file : planned) {
        const bool folder = !file.empty() && file.back() == '/';
        const fs::path place = resolved(out / pathFromUtf8(folder ? file.substr(0, file.size() - 1) : file));
        outputs.push_back(Output{file, place, folder});
    }
    if (!kitOnly) {
        for (const char* folder : kDiscFolders) {
            outputs.push_back(Output{std::string(folder) + "/", resolved(out / folder), true});
        }
        if (!places.iso.empty()) {
            outputs.push_back(Output{path(places.iso), resolved(places.iso), false});
        }
    }
    bool refused = false;
    for (const Input& input : inputsOf(plan, pages)) {
        std::error_code ec;
        const bool isFolder = fs::is_directory(input.file, ec);
        // An input clashes in three ways: it is the output itself, it lies in a folder that is
        // written anew (a film in OUTDIR/VIDEO_TS), or it is a folder into which an output goes (a
        // design folder that is OUTDIR itself). fs::equivalent also finds one file under two
        // names, such as a hard link; when either place does not exist it reports an error through
        // `ec` and returns false.
        for (const Output& output : outputs) {
            const bool same = output.place == input.file || fs::equivalent(output.place, input.file, ec);
            if (!same && !(output.folder && within(output.place, input.file)) &&
                !(isFolder && within(input.file, output.place))) {
                continue;
            }
            report.error(input.words + ": this build writes " +
                         (output.folder ? "the folder " + output.entry + " anew, which holds " + path(input.file)
                                        : same ? output.entry + " anew, and that is " + path(input.file)
                                               : output.entry + " into " + path(input.file)) +
                         "; copy it out of " + path(places.out) + " and give the copy, or give another output folder");
            refused = true;
            // One message for an input is enough; the inputs after it are still checked.
            break;
        }
        // With OUTDIR /d/out, the input /d/out/films/a.mpg becomes films/a.mpg and is kept.
        // /d/a.mpg becomes ../a.mpg and lies outside, and "." is OUTDIR itself, so neither is
        // entered.
        const fs::path relative = input.file.lexically_relative(out);
        if (!relative.empty() && *relative.begin() != ".." && *relative.begin() != ".") {
            const std::u8string entry = relative.generic_u8string();
            kept.insert(std::string(entry.begin(), entry.end()));
        }
    }
    return refused ? kExitUsage : kExitOk;
}

}  // namespace

// Whole parts are compared, not text, so /out/VIDEO_TS2 does not lie in /out/VIDEO_TS although its
// name begins the same way. Equal paths give true.
bool within(const fs::path& outer, const fs::path& inner)
{
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *o != *i) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> foreignFiles(const fs::path& outdir, const OutputRecord& record,
                                      const std::vector<std::string>& planned)
{
    std::vector<std::string> foreign;
    for (const std::string& file : planned) {
        if (!file.empty() && file.back() == '/') {
            // A folder of the build's: whatever is in it now must be Kestrel's.
            const fs::path folder = outdir / pathFromUtf8(file.substr(0, file.size() - 1));
            std::error_code ec;
            // The status is the entry's own, so a link to a folder is not of type directory and is
            // listed itself, without a walk into the folder it leads to. A status that cannot be
            // read is not a directory either, and counts as foreign.
            const fs::file_type type = fs::symlink_status(folder, ec).type();
            if (type == fs::file_type::not_found) {
                continue;
            }
            if (type != fs::file_type::directory) {
                foreign.push_back(file);
                continue;
            }
            for (const std::string& inside : filesUnder(outdir, folder)) {
                if (ownership(outdir, record, inside) == Ownership::NotOurs) {
                    foreign.push_back(inside);
                }
            }
            continue;
        }
        if (ownership(outdir, record, file) == Ownership::NotOurs) {
            foreign.push_back(file);
        }
    }
    return foreign;
}

bool replaceableDiscFolder(const fs::path& outdir, const std::string& folder, const OutputRecord& record,
                           std::string& error)
{
    const fs::path where = outdir / folder;
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(where, ec).type();
    if (type == fs::file_type::not_found) {
        return true;
    }
    if (type != fs::file_type::directory) {
        error = path(where) + " is not a folder Kestrel made; move it away and run again";
        return false;
    }
    fs::recursive_directory_iterator it(where, fs::directory_options::none, ec);
    // Plain subfolders are passed over because the iterator goes into them by itself. is_symlink
    // is asked first, since is_directory follows links: a linked folder is checked as an entry of
    // its own. The first entry that is not Ours ends the walk.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink(ec) && it->is_directory(ec)) {
            continue;
        }
        const std::string entry = path(fs::path(it->path().lexically_relative(outdir).generic_u8string()));
        if (ownership(outdir, record, entry) != Ownership::Ours) {
            error = path(where) + " holds " + entry +
                    ", which Kestrel did not write (or which changed since); move the folder away and run again";
            return false;
        }
    }
    // A walk that broke off has not seen everything in the folder, so the folder may not be
    // replaced.
    if (ec) {
        error = path(where) + ": " + ec.message();
        return false;
    }
    return true;
}

bool replaceableImage(const fs::path& outdir, const OutputRecord& record, const fs::path& image, std::string& error)
{
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(image, ec).type();
    if (type == fs::file_type::not_found || ownImage(outdir, record, image)) {
        return true;
    }
    error = "--iso " + path(image) + ": a file that Kestrel did not write (or that changed since) is there; Kestrel "
                                      "does not replace it: give another name, or move it away";
    return false;
}

OutdirCheck checkOutdir(const DvdOptions& options, const DiscPlan& plan, const std::vector<PageInput>& pages,
                        StageReport& report)
{
    OutdirCheck check;
    OutdirLock& lock = check.lock;
    check.places = discPlaces(options);
    DiscPlaces& places = check.places;
    std::error_code code;
    std::string error;
    // A folder that does not exist yet cannot be locked; openBuildFolder makes it and takes the
    // lock then. `lock` refers into `check`, so the lock leaves this function together with the
    // result.
    if (fs::is_directory(places.out, code) && !lock.lock(places.out, error)) {
        report.error(error);
        check.status = kExitOutputFailed;
        return check;
    }
    check.reading = readOutputRecord(places.out);
    if (!check.reading.problem.empty()) {
        report.warn(check.reading.problem);
    }
    // Recovery works on the disc folders in OUTDIR, so it needs the lock: without it, another
    // build might be in the middle of its own swap. It comes before the checks below because they
    // look at what OUTDIR holds afterwards.
    if (lock.locked()) {
        for (const fs::path& kept : recoverInterruptedSwap(places.out, check.reading.record, discTargets(places))) {
            report.warn(path(kept) + ": an earlier build that was cut off found this file, which is not Kestrel's, "
                                     "in the previous disc; it is kept there");
        }
    }
    // The names are known before the folder is: the private folder only changes where they are.
    useBuildFolder(places, places.out / (std::string(kBuildFolderPrefix) + "XXXXXX"));
    check.outputs = plannedOutputs(plan, kitCalls(plan, places), pages, places, options.kitOnly);
    // Inputs come first: a clash there is a usage error and returns before disk space is worked
    // out. This call also fills inputsInOutdir.
    check.status = checkInputs(places, plan, pages, check.outputs, options.kitOnly, check.inputsInOutdir, report);
    if (check.status != kExitOk) {
        return check;
    }
    check.need = spaceNeeded(plan, places, options.kitOnly);
    check.status = checkOutputs(places, check.reading, check.outputs, check.need, options.kitOnly, false, report);
    return check;
}

int checkOutdirAgain(const OutdirCheck& check, bool kitOnly, StageReport& report)
{
    // SpaceNeed{} takes the place of check.need, so the room worked out before the build is not
    // asked for a second time. The names are the stored ones, and `reading` is the record as it
    // was before the build.
    return checkOutputs(check.places, check.reading, check.outputs, SpaceNeed{}, kitOnly, true, report);
}

int openBuildFolder(OutdirCheck& check, StageReport& report)
{
    OutdirLock& lock = check.lock;
    DiscPlaces& places = check.places;
    std::error_code code;
    std::string error;
    fs::create_directories(places.out, code);
    // The result is judged by whether a folder is there now, not by the error code:
    // create_directories also succeeds without making anything when the folder exists already.
    if (!fs::is_directory(places.out, code)) {
        report.error(path(places.out) + ": the folder cannot be made: " +
                     (code ? code.message() : std::string("it is not a folder")));
        return kExitOutputFailed;
    }
    if (!lock.locked() && !lock.lock(places.out, error)) {
        report.error(error);
        return kExitOutputFailed;
    }
    // Leftovers may be removed only under the lock, because the private folder of a build still
    // running in OUTDIR would be found in the same way.
    removeLeftoverBuildFolders(places.out);
    removeLeftoverImageParts(places.out, places.iso);
    fs::path work;
    if (!makeBuildFolder(places.out, {kKitFolder, kLogFolder, kScreenFolder}, work, error)) {
        report.error(error);
        return kExitOutputFailed;
    }
    // From here on `places` leads to the folder that was really made, in place of the XXXXXX name
    // used for planning. Anything that takes paths from `places` must run after this.
    useBuildFolder(places, work);
    report.showPathAs(path(work), path(places.out));
    return kExitOk;
}

}  // namespace kestrel::dvd
