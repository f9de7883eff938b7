#pragma once
// The output folder as every run that writes menu assets prepares it, and the lines that
// report the outputs not written. The command line, the interactive run and the dvd command
// say these things in the same words.

#include <string>
#include <vector>

#include "generate/generate.h"
#include "imaging/file_spec.h"

namespace kestrel {

// Makes `folder` (and its parents) when missing. False when that fails or the path is not a
// folder; `problem` then holds the line for the user: "SHOWN: the output folder cannot be
// made: REASON", where `shownPath` is the folder as the user gave or chose it.
bool prepareOutputFolder(const FileSpec& folder, const std::string& shownPath, std::string& problem);

// "PATH: not written: REASON": the one form of a report of an output that was not written.
// The reason names no file; this line names it once.
std::string notWrittenLine(const std::string& path, const std::string& reason);

// One notWrittenLine per failure, the path being the output's path in `folder`.
std::vector<std::string> notWrittenLines(const FileSpec& folder,
                                         const std::vector<OutputFailure>& failures);

}  // namespace kestrel
