/*
 * Puts the input bytes into a design file on disk and takes that file through analysis, the design
 * check and generation. A refusal by analysis ends the run with its reason. An accepted design is
 * analysed again by the check, whose record must match the first, and the first record then goes
 * on to generation. A broken rule ends in abort(), which a fuzzer sees as a crash.
 */
#include "exercise/generate_exercise.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "analysis/analyze.h"
#include "check/check_design.h"
#include "generate/generate.h"

namespace kestrel {

namespace {

namespace fs = std::filesystem;

// The scratch folder: <temp>/kestrel-fuzz-<pid>, removed when the process ends normally.
class Scratch {
public:
    Scratch()
    {
        std::error_code error;
        root_ = fs::temp_directory_path(error) /
                ("kestrel-fuzz-" + std::to_string(static_cast<long>(::getpid())));
        // An aborted process leaves its folder behind and process ids come round again, so an old
        // folder of this name is cleared. Each call sets error anew: the test below sees the
        // result of create_directories.
        fs::remove_all(root_, error);
        fs::create_directories(root_, error);
        if (error) {
            std::fprintf(stderr, "cannot make the scratch folder %s: %s\n", root_.c_str(),
                         error.message().c_str());
            std::abort();
        }
    }
    ~Scratch()
    {
        std::error_code error;
        fs::remove_all(root_, error);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

Scratch& scratch()
{
    // Made on the first call and shared by later ones. abort() runs no static destructors, so
    // after a broken promise the design that caused it is still in the folder.
    static Scratch instance;
    return instance;
}

[[noreturn]] void brokenPromise(const char* what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

}  // namespace

std::string exerciseGenerate(const std::uint8_t* data, std::size_t size)
{
    const fs::path design = scratch().root() / "design.psd";
    {
        // The name is reused, so truncation keeps the tail of a longer earlier input out of a
        // shorter one. The enclosing block closes the stream, which flushes it before analysis is
        // given the path.
        std::ofstream out(design, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            brokenPromise("the design could not be written to the scratch folder");
        }
    }
    FileSpec designSpec;
    pathToFileSpec(design.string(), designSpec);
    MenuDesign menu;
    std::string reason;
    if (!analyzeDesign(designSpec, menu, &reason)) {
        if (reason.empty()) {
            brokenPromise("a design was refused without a reason");
        }
        return "refused: " + reason;
    }

    // The design check reads the same drawing: it must make the same record, and every
    // finding must say something.
    MenuDesign checked;
    std::vector<Finding> findings;
    std::string checkReason;
    // A check that refuses with a reason is no broken promise: generation still runs, with the
    // first record.
    if (analyzeAndCheckDesign(designSpec, checked, findings, &checkReason)) {
        if (checked.buttonRegions.rects != menu.buttonRegions.rects ||
            checked.thumbnailRegions.rects != menu.thumbnailRegions.rects ||
            checked.actionRegions.rects != menu.actionRegions.rects ||
            checked.subpictureColors != menu.subpictureColors || checked.stateColors != menu.stateColors) {
            brokenPromise("the check changed the analysis record");
        }
        for (const Finding& finding : findings) {
            if (finding.message.empty()) {
                brokenPromise("a finding without a message");
            }
        }
    } else if (checkReason.empty()) {
        brokenPromise("a design could not be checked, without a reason");
    }

    const fs::path folder = scratch().root() / "out";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    FileSpec folderSpec;
    pathToFileSpec(folder.string(), folderSpec);
    std::vector<std::string> written;
    // Generation may replace thumbnail rectangles in menu by their fitted form, so the comparison
    // with checked has to come before it.
    const std::vector<OutputFailure> failures =
        generateMenuAssets(designSpec, folderSpec, menu, &written);
    fs::remove_all(folder, error);

    bool description = false;
    bool groupList = false;
    // Either list counts: with GroupList.txt written and GP1.txt failed, both flags end up true.
    for (const std::string& name : written) {
        description = description || name == "GP1.txt";
        groupList = groupList || name == "GroupList.txt";
    }
    for (const OutputFailure& failure : failures) {
        if (failure.fileName.empty() || failure.reason.empty()) {
            brokenPromise("an output failed without its name or a reason");
        }
        description = description || failure.fileName == "GP1.txt";
        groupList = groupList || failure.fileName == "GroupList.txt";
    }
    if (!description || !groupList) {
        brokenPromise("the description or the group list was neither written nor reported");
    }
    if (failures.empty()) {
        return "generated";
    }
    // Two failures led by GP1.txt with the reason "disk full" give "generated, 2 not written
    // (GP1.txt: disk full)".
    return "generated, " + std::to_string(failures.size()) + " not written (" +
           failures.front().fileName + ": " + failures.front().reason + ")";
}

}  // namespace kestrel
