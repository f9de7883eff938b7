/*
 * Creates the output folder and words the messages about outputs that failed. Failures carry bare
 * file names, so the full path is rebuilt through outputFileSpec, the same join that
 * output_naming.cpp uses for its file specs.
 */
#include "generate/output_report.h"

#include <filesystem>
#include <system_error>

#include "generate/output_naming.h"

namespace kestrel {

bool prepareOutputFolder(const FileSpec& folder, const std::string& shownPath, std::string& problem)
{
    std::error_code error;
    // The result is ignored because it is also false for a folder that already exists; only error
    // tells of a failure.
    std::filesystem::create_directories(folder.path, error);
    // A creation error skips the second test, which would otherwise overwrite error and lose the
    // reason.
    if (error || !std::filesystem::is_directory(folder.path, error)) {
        const std::string why = error ? error.message() : std::string("it is not a folder");
        problem = shownPath + ": the output folder cannot be made: " + why;
        return false;
    }
    return true;
}

std::string notWrittenLine(const std::string& path, const std::string& reason)
{
    return path + ": not written: " + reason;
}

std::vector<std::string> notWrittenLines(const FileSpec& folder,
                                         const std::vector<OutputFailure>& failures)
{
    std::vector<std::string> lines;
    lines.reserve(failures.size());
    for (const OutputFailure& failure : failures) {
        lines.push_back(notWrittenLine(
            pathToUtf8(outputFileSpec(folder, failure.fileName.c_str()).path), failure.reason));
    }
    return lines;
}

}  // namespace kestrel
