#include "dvd/output_record.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <system_error>

#include <sys/stat.h>

namespace kestrel::dvd {

namespace fs = std::filesystem;

namespace {

fs::path entryPath(const std::string& entry)
{
    return fs::path(std::u8string(entry.begin(), entry.end()));
}

std::string entryText(const fs::path& relative)
{
    const std::u8string text = relative.generic_u8string();
    return std::string(text.begin(), text.end());
}

fs::path withSuffix(const fs::path& target, const char* suffix)
{
    fs::path path = target;
    path += suffix;
    return path;
}

bool present(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

bool safeRecordEntry(const std::string& entry)
{
    if (entry.empty() || entry.front() == '/' || entry == kOutputRecordName ||
        entry.find('\0') != std::string::npos || entry.find('\\') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= entry.size()) {
        const std::size_t slash = std::min(entry.find('/', start), entry.size());
        const std::string_view part = std::string_view(entry).substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

std::vector<std::string> readOutputRecord(const fs::path& outdir, std::vector<std::string>* rejected)
{
    std::vector<std::string> entries;
    std::ifstream in(outdir / kOutputRecordName, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        if (safeRecordEntry(line)) {
            entries.push_back(line);
        } else if (rejected != nullptr) {
            rejected->push_back(line);
        }
    }
    return entries;
}

bool writeOutputRecord(const fs::path& outdir, std::vector<std::string> files, std::string& error)
{
    for (const std::string& file : files) {
        if (!safeRecordEntry(file)) {
            error = "not a path inside the output folder: \"" + file + "\"";
            return false;
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    const fs::path record = outdir / kOutputRecordName;
    const fs::path temporary = withSuffix(record, ".new");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& file : files) {
            out << file << '\n';
        }
        out.flush();
        if (!out) {
            error = "could not write " + entryText(temporary);
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, record, ec);
    if (ec) {
        error = "could not write " + entryText(record) + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

StaleRemoval removeStaleFiles(const fs::path& outdir, const std::vector<std::string>& previous,
                              const std::vector<std::string>& current)
{
    StaleRemoval result;
    const std::set<std::string> keep(current.begin(), current.end());
    std::set<fs::path> folders;   // relative folders that held a removed file
    for (const std::string& entry : previous) {
        if (!safeRecordEntry(entry) || keep.count(entry) != 0) {
            continue;
        }
        const fs::path relative = entryPath(entry);
        // Every folder on the way must be a real folder: a link could lead out of OUTDIR.
        bool throughLink = false;
        fs::path folder;
        for (const fs::path& part : relative.parent_path()) {
            folder /= part;
            std::error_code ec;
            if (fs::symlink_status(outdir / folder, ec).type() != fs::file_type::directory) {
                throughLink = true;
                break;
            }
        }
        const fs::path path = outdir / relative;
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(path, ec).type();
        if (type == fs::file_type::not_found) {
            continue;
        }
        if (throughLink || type != fs::file_type::regular) {
            result.kept.push_back(entry);
            continue;
        }
        if (!fs::remove(path, ec) || ec) {
            result.failures.push_back(entry + ": " + (ec ? ec.message() : "not removed"));
            continue;
        }
        result.removed.push_back(entry);
        for (fs::path up = relative.parent_path(); !up.empty(); up = up.parent_path()) {
            folders.insert(up);
        }
    }
    // Deepest first, so that a folder emptied by removing its subfolders goes too.
    std::vector<fs::path> ordered(folders.begin(), folders.end());
    std::sort(ordered.begin(), ordered.end(), [](const fs::path& a, const fs::path& b) {
        const auto depth = [](const fs::path& p) { return std::distance(p.begin(), p.end()); };
        return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
    });
    for (const fs::path& folder : ordered) {
        const fs::path path = outdir / folder;
        std::error_code ec;
        if (fs::symlink_status(path, ec).type() == fs::file_type::directory &&
            fs::is_empty(path, ec) && !ec && fs::remove(path, ec)) {
            result.removed.push_back(entryText(folder) + "/");
        }
    }
    return result;
}

std::vector<std::string> filesWrittenSince(const fs::path& outdir, fs::file_time_type since)
{
    std::vector<std::string> files;
    std::error_code ec;
    const auto sinceNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
        fs::file_time_type::clock::to_sys(since).time_since_epoch()).count();
    fs::recursive_directory_iterator it(outdir, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = entryText(path.filename());
        const auto endsWith = [&name](const std::string& suffix) {
            return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        };
        if (endsWith(".kestrel-new") || endsWith(".kestrel-previous")) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
            continue;
        }
        const long long ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        const std::string entry = entryText(path.lexically_relative(outdir));
        if (ns >= sinceNs && safeRecordEntry(entry)) {
            files.push_back(entry);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

fs::path stagingPath(const fs::path& target) { return withSuffix(target, ".kestrel-new"); }

fs::path asidePath(const fs::path& target) { return withSuffix(target, ".kestrel-previous"); }

bool swapIn(const std::vector<fs::path>& targets, std::string& error)
{
    for (const fs::path& target : targets) {
        if (!present(stagingPath(target))) {
            error = "nothing was built for " + entryText(target);
            return false;
        }
    }
    struct Done {
        fs::path target;
        bool hadOld = false;
    };
    std::vector<Done> done;
    const auto rollBack = [&done] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            std::error_code ec;
            fs::rename(it->target, stagingPath(it->target), ec);
            if (it->hadOld) {
                fs::rename(asidePath(it->target), it->target, ec);
            }
        }
    };
    for (const fs::path& target : targets) {
        std::error_code ec;
        const fs::path aside = asidePath(target);
        fs::remove_all(aside, ec);
        Done step{target, present(target)};
        if (step.hadOld) {
            fs::rename(target, aside, ec);
            if (ec) {
                error = "could not move the previous " + entryText(target) + " aside: " + ec.message();
                rollBack();
                return false;
            }
        }
        fs::rename(stagingPath(target), target, ec);
        if (ec) {
            error = "could not move the new " + entryText(target) + " in: " + ec.message();
            if (step.hadOld) {
                std::error_code ignored;
                fs::rename(aside, target, ignored);
            }
            rollBack();
            return false;
        }
        done.push_back(step);
    }
    for (const Done& step : done) {
        std::error_code ec;
        fs::remove_all(asidePath(step.target), ec);
    }
    return true;
}

void discardStaged(const std::vector<fs::path>& targets)
{
    for (const fs::path& target : targets) {
        std::error_code ec;
        fs::remove_all(stagingPath(target), ec);
    }
}

void recoverInterruptedSwap(const std::vector<fs::path>& targets)
{
    for (const fs::path& target : targets) {
        std::error_code ec;
        const fs::path aside = asidePath(target);
        if (present(aside)) {
            if (present(target)) {
                fs::remove_all(aside, ec);
            } else {
                fs::rename(aside, target, ec);
            }
        }
        fs::remove_all(stagingPath(target), ec);
    }
}

}  // namespace kestrel::dvd
