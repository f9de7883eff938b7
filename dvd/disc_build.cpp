#include "dvd/disc_build.h"

#include <regex>
#include <system_error>

#include "core/exit_status.h"
#include "dvd/tool_calls.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

std::string path(const fs::path& p) { return pathToUtf8(p); }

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
        error = path(folder) + " is not a folder; move it away and run again";
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
        const std::string name = path(entry.path().filename());
        if (!entry.is_regular_file(code) || entry.is_symlink(code) || !isDiscFileName(name)) {
            error = path(folder) + " holds " + name +
                    ", which is not part of a disc Kestrel writes; move the folder away and run again";
            return false;
        }
    }
    fs::remove_all(folder, code);
    if (code) {
        error = path(folder) + " cannot be removed: " + code.message();
        return false;
    }
    return true;
}

}  // namespace

DiscPlaces discPlaces(const DvdOptions& options)
{
    DiscPlaces places;
    places.out = pathFromUtf8(options.outdir);
    places.kit = places.out / "kit";
    places.logs = places.out / "logs";
    places.screens = places.out / "screens";
    if (!options.iso.empty()) {
        places.iso = fs::absolute(pathFromUtf8(options.iso)).lexically_normal();
        places.isoPartial = places.iso;
        places.isoPartial += ".partial";
    }
    return places;
}

bool DiscBuild::run(const ToolCall& call)
{
    report_.progress(call.what + " (" + call.tool + ")");
    std::string failure;
    if (ToolRunner(places_.kit).run(call, failure)) {
        return true;
    }
    while (!failure.empty() && failure.back() == '\n') {
        failure.pop_back();
    }
    report_.error(failure);
    return false;
}

void DiscBuild::removePartial()
{
    std::error_code code;
    fs::remove_all(places_.kit / kPartialDisc, code);
    if (!places_.isoPartial.empty()) {
        fs::remove(places_.isoPartial, code);
    }
}

int DiscBuild::buildAndSwapIn(const std::vector<ToolCall>& calls, int pageCount, int titleCount)
{
    const fs::path& out = places_.out;
    const fs::path& kit = places_.kit;
    std::string why;
    if (!removeDiscFolder(out / "VIDEO_TS", why) || !removeDiscFolder(out / "AUDIO_TS", why)) {
        report_.error(why);
        return kExitOutputFailed;
    }
    removePartial();
    for (const ToolCall& call : calls) {
        if (!run(call)) {
            removePartial();
            return kExitOutputFailed;
        }
    }
    std::error_code code;
    for (const char* folder : {"VIDEO_TS", "AUDIO_TS"}) {
        fs::rename(kit / kPartialDisc / folder, out / folder, code);
        if (code) {
            report_.error(path(out / folder) + ": the finished disc cannot be moved there: " + code.message());
            removePartial();
            return kExitOutputFailed;
        }
    }
    fs::remove(kit / kPartialDisc, code);
    report_.progress(path(out / "VIDEO_TS") + ": the disc, " + std::to_string(pageCount) +
                     (pageCount == 1 ? " page and " : " pages and ") + std::to_string(titleCount) +
                     (titleCount == 1 ? " title" : " titles"));
    if (!places_.iso.empty()) {
        fs::rename(places_.isoPartial, places_.iso, code);
        if (code) {
            report_.error(path(places_.iso) + ": the image cannot be moved there: " + code.message());
            removePartial();
            return kExitOutputFailed;
        }
        report_.progress(path(places_.iso) + ": the disc image");
    }
    return kExitOk;
}

}  // namespace kestrel::dvd
