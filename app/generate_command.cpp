#include <cstdio>
#include <filesystem>
#include <system_error>

#include "analysis/analyze.h"
#include "app/cli.h"
#include "app/commands.h"
#include "generate/generate.h"
#include "generate/output_naming.h"

namespace kestrel {

namespace {

void printLine(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
}

}  // namespace

int runGenerateCommand(const GenerateOptions& options)
{
    FileSpec designSpec;
    pathToFileSpec(options.designPath, designSpec);
    MenuDesign design;
    std::string reason;
    if (!analyzeDesign(designSpec, design, &reason)) {
        printLine(stderr, options.designPath + ": " + reason);
        return kExitDesignRefused;
    }

    FileSpec folderSpec;
    pathToFileSpec(options.folderPath, folderSpec);
    std::error_code error;
    std::filesystem::create_directories(folderSpec.path, error);
    if (error || !std::filesystem::is_directory(folderSpec.path, error)) {
        const std::string why = error ? error.message() : std::string("it is not a folder");
        printLine(stderr, options.folderPath + ": the output folder cannot be made: " + why);
        return kExitOutputFailed;
    }

    std::vector<std::string> written;
    const std::vector<OutputFailure> failures =
        generateMenuAssets(designSpec, folderSpec, design, &written);
    if (!options.quiet) {
        for (const std::string& name : written) {
            printLine(stdout, pathToUtf8(outputFileSpec(folderSpec, name.c_str()).path));
        }
    }
    std::fflush(stdout);
    for (const OutputFailure& failure : failures) {
        printLine(stderr, pathToUtf8(outputFileSpec(folderSpec, failure.fileName.c_str()).path) +
                              ": not written: " + failure.reason);
    }
    return failures.empty() ? kExitOk : kExitOutputFailed;
}

}  // namespace kestrel
