#include "generate/asset_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "generate/format_record.h"
#include "generate/output_file.h"
#include "generate/output_naming.h"
#include "generate/text_buffer.h"
#include "imaging/image_importer.h"

namespace kestrel {

namespace {

namespace fs = std::filesystem;

std::string systemReason(int error) { return std::strerror(error); }

// A private folder inside `folder` for the set while it is written; removed with what is in it
// when the object goes.
class PrivateFolder {
public:
    explicit PrivateFolder(const fs::path& folder)
    {
        std::string pattern = (folder / ".kestrel-set-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = errno;
            return;
        }
        path_ = pattern;
    }
    ~PrivateFolder()
    {
        if (!path_.empty()) {
            std::error_code code;
            fs::remove_all(path_, code);
        }
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool made() const { return !path_.empty(); }
    int error() const { return error_; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    int error_ = 0;
};

// Why the set's file cannot take the place of `target`; empty when it can: nothing is there, or
// a file the user may write (a rename replaces it as writing over it would).
std::string placeProblem(const fs::path& target)
{
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        return errno == ENOENT ? std::string() : systemReason(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return systemReason(EISDIR);
    }
    if (S_ISLNK(st.st_mode)) {
        return "a link is in its place, and Kestrel does not write through links: remove it, or choose "
               "another folder";
    }
    if (!S_ISREG(st.st_mode)) {
        return "something that is not a file is in its place";
    }
    if (::access(target.c_str(), W_OK) != 0) {
        return systemReason(errno);
    }
    return {};
}

// One file moved into its place, and what undoes it.
struct Placed {
    fs::path target;
    fs::path old;        // the file that was there, kept here; empty when there was none
    bool oldMoved = false;   // the old file was renamed away: it must come back
};

void undo(const std::vector<Placed>& placed)
{
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (!it->old.empty()) {
            ::rename(it->old.c_str(), it->target.c_str());
        } else {
            ::unlink(it->target.c_str());
        }
    }
}

}  // namespace

std::vector<std::string> assetSetNames(const MenuDesign& design)
{
    std::vector<std::string> names;
    TextBuffer name;
    groupListFileName(name);
    names.emplace_back(name.text());
    names.emplace_back(kFormatRecordName);
    backgroundFileName(name);
    names.emplace_back(name.text());
    subpictureFileName(name);
    names.emplace_back(name.text());
    for (const bool mask : {false, true}) {
        for (ButtonId id = 0; id < kButtonCount; ++id) {
            if (rectHasArea(design.buttonRegions.rects[id])) {
                mask ? buttonMaskFileName(id, name) : buttonArtFileName(id, name);
                names.emplace_back(name.text());
            }
        }
    }
    for (ButtonId id = 0; id < kButtonMain; ++id) {
        if (rectHasArea(design.thumbnailRegions.rects[id])) {
            thumbnailFileName(id, name);
            names.emplace_back(name.text());
        }
    }
    groupFileName(1, name);
    names.emplace_back(name.text());
    return names;
}

AssetSetResult writeAssetSet(const FileSpec& designFile, const FileSpec& folder, MenuDesign& design)
{
    ImageImporter importer(designFile);
    return writeAssetSet(importer, folder, design);
}

AssetSetResult writeAssetSet(ImageImporter& designFile, const FileSpec& folder, MenuDesign& design)
{
    AssetSetResult result;
    const std::vector<std::string> names = assetSetNames(design);
    if (folder.empty()) {
        for (const std::string& name : names) {
            result.failures.push_back({name, "there is no output folder"});
        }
        return result;
    }
    PrivateFolder beside(folder.path);
    if (!beside.made()) {
        // Nothing can be written into the folder: every file of the set fails for that reason.
        const std::string reason = systemReason(beside.error());
        for (const std::string& name : names) {
            result.failures.push_back({name, reason});
        }
        return result;
    }

    // The whole set, beside.
    FileSpec staging;
    staging.path = beside.path();
    std::vector<std::string> written;
    result.failures = generateMenuAssets(designFile, staging, design, &written);
    {
        OutputFile record(outputFileSpec(staging, kFormatRecordName));
        record.writeText(formatRecordText(design.frame).c_str());
        record.finish();
        if (record.failed()) {
            result.failures.push_back({kFormatRecordName, record.errorMessage()});
        } else {
            written.emplace_back(kFormatRecordName);
        }
    }
    if (!result.failures.empty()) {
        result.heldBack = written.size();
        return result;
    }

    // Every place must take its file before any is taken.
    std::vector<std::string> order;
    for (const std::string& name : names) {
        if (std::find(written.begin(), written.end(), name) != written.end()) {
            order.push_back(name);
        }
    }
    for (const std::string& name : written) {
        if (std::find(order.begin(), order.end(), name) == order.end()) {
            order.push_back(name);   // a file the names above do not foresee still goes in
        }
    }
    for (const std::string& name : order) {
        const std::string problem = placeProblem(folder.path / name);
        if (!problem.empty()) {
            result.failures.push_back({name, problem});
        }
    }
    if (!result.failures.empty()) {
        result.heldBack = order.size() - result.failures.size();
        return result;
    }

    // Moved in one by one; the file each replaces is kept until all are in, and put back when
    // one cannot be moved.
    const fs::path old = beside.path() / ".old";
    std::error_code code;
    fs::create_directory(old, code);
    std::vector<Placed> placed;
    for (const std::string& name : order) {
        Placed step;
        step.target = folder.path / name;
        const fs::path staged = beside.path() / name;
        struct stat st {};
        if (::lstat(step.target.c_str(), &st) == 0) {
            // Moved aside rather than linked and renamed over: ext4 writes out a file renamed
            // over another at once (its guard against empty files after a crash), which made
            // every write of a set into an existing folder twice as slow.
            step.old = old / name;
            if (::rename(step.target.c_str(), step.old.c_str()) != 0) {
                result.failures.push_back({name, systemReason(errno)});
                break;
            }
            step.oldMoved = true;
            ::chmod(staged.c_str(), st.st_mode & 0777);   // the permissions the file had
        }
        if (::rename(staged.c_str(), step.target.c_str()) != 0) {
            result.failures.push_back({name, systemReason(errno)});
            if (step.oldMoved) {
                ::rename(step.old.c_str(), step.target.c_str());
            }
            break;
        }
        placed.push_back(step);
    }
    if (!result.failures.empty()) {
        undo(placed);
        result.heldBack = order.size() - 1;
        return result;
    }
    result.written = order;
    return result;
}

std::string heldBackLine(const std::string& folderPath, const AssetSetResult& result)
{
    if (result.heldBack == 0 || result.failures.empty()) {
        return {};
    }
    const std::size_t n = result.heldBack;
    const std::size_t failed = result.failures.size();
    return folderPath + ": left as it was: the " + std::to_string(n) + " other " + (n == 1 ? "file" : "files") +
           " of the set " + (n == 1 ? "is" : "are") + " not put in without " +
           (failed == 1 ? std::string("the one above") : "the " + std::to_string(failed) + " above");
}

}  // namespace kestrel
