/*
 * Turns one menu design into a set of asset files: it analyzes the design, prepares the output
 * folder, writes the set and then reports. A refused design returns before the folder is prepared,
 * and a folder that cannot be prepared returns before anything is generated.
 */
#include <cstdio>

#include "analysis/analyze.h"
#include "app/cli.h"
#include "app/commands.h"
#include "generate/asset_set.h"
#include "generate/generate.h"
#include "generate/output_naming.h"
#include "generate/output_report.h"
#include "imaging/image_importer.h"

namespace kestrel {

namespace {

void printLine(std::FILE* stream, const std::string& text)
{
    // Written by length, so a percent sign or a null byte in a path goes out unchanged.
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
}

}  // namespace

int runGenerateCommand(const GenerateOptions& options)
{
    FileSpec designSpec;
    pathToFileSpec(options.designPath, designSpec);
    // Opened and parsed once, for analysis and generation alike.
    ImageImporter importer(designSpec);
    MenuDesign design;
    std::string reason;
    if (!analyzeDesign(importer, design, &reason)) {
        printLine(stderr, options.designPath + ": " + reason);
        return kExitDesignRefused;
    }

    FileSpec folderSpec;
    pathToFileSpec(options.folderPath, folderSpec);
    std::string problem;
    if (!prepareOutputFolder(folderSpec, options.folderPath, problem)) {
        printLine(stderr, problem);
        return kExitOutputFailed;
    }

    // The whole set or nothing: a set that cannot be written completely leaves the folder as it was.
    const AssetSetResult set = writeAssetSet(importer, folderSpec, design);
    // Quiet drops only the list of written paths; problems below are still printed and the exit
    // status is the same.
    if (!options.quiet) {
        for (const std::string& name : set.written) {
            printLine(stdout, pathToUtf8(outputFileSpec(folderSpec, name.c_str()).path));
        }
    }
    // stdout may be buffered: flushed here, the paths come before the problems when both streams
    // share one log.
    std::fflush(stdout);
    for (const std::string& line : notWrittenLines(folderSpec, set.failures)) {
        printLine(stderr, line);
    }
    const std::string heldBack = heldBackLine(options.folderPath, set);
    if (!heldBack.empty()) {
        printLine(stderr, heldBack);
    }
    return set.complete() ? kExitOk : kExitOutputFailed;
}

}  // namespace kestrel
