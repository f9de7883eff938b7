/*
 * Parses the bytes as a project, checks the problems reported, and for a project that opens
 * compares its options with those read back from its written form. Both readings use the same
 * made-up file path, and the writer gets that path's folder. A broken rule aborts with a message.
 */
#include "exercise/project_exercise.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "project/disc_options.h"
#include "project/disc_project.h"

namespace kestrel {

namespace {

[[noreturn]] void broken(const std::string& what)
{
    std::fprintf(stderr, "project reader: %s\n", what.c_str());
    std::abort();
}

// Walks the option table and compares each option through the member pointer that fits its kind; a
// kind other than Flag or Value is compared as a list. An option has to be in the table to be
// compared at all.
bool sameOptions(const dvd::DvdOptions& a, const dvd::DvdOptions& b)
{
    for (const project::DiscOption& option : project::kDiscOptions) {
        const bool same = option.kind == project::OptionKind::Flag    ? a.*(option.flag) == b.*(option.flag)
                          : option.kind == project::OptionKind::Value ? a.*(option.value) == b.*(option.value)
                                                                      : a.*(option.list) == b.*(option.list);
        if (!same) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string exerciseProject(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A folder that is never read or written: the files that values name are not looked for.
    const std::filesystem::path file = "/nonexistent-kestrel-project/disc.kdisc";
    const project::ProjectReading reading = project::parseProject(text, file, false);
    const long lines = long(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const project::ProjectProblem& problem : reading.problems) {
        if (problem.message.empty() || problem.line < 0 || problem.line > lines) {
            broken("a problem without a message or with a line beyond the text: " + problem.text());
        }
    }
    if (!reading.opened) {
        if (reading.problems.empty()) {
            broken("refused without a problem");
        }
        return "refused: " + reading.problems.front().text();
    }
    // Written and read again, the same disc.
    std::string error;
    const std::string written = project::projectText(reading.options, file.parent_path(), error);
    if (written.empty()) {
        return "opened";   // a path that is not UTF-8 cannot be written, and is said so
    }
    const project::ProjectReading again = project::parseProject(written, file, false);
    // Stricter than the first reading, which may open with problems: the writer's own text must
    // give none.
    if (!again.opened || !again.problems.empty() || !sameOptions(again.options, reading.options)) {
        broken("a project does not come back from its written form:\n" + written);
    }
    return "opened";
}

}  // namespace kestrel
