#pragma once
// The options of `kestrel dvd` in one table, shared by its command line (app/cli.cpp) and the
// disc project (project/disc_project.h): each option's name, its value, its help, whether a
// project keeps it, where the paths in its value are and how the value is checked. A new option
// of the disc is one row here, beside its field in DvdOptions. Standard library only, so that
// the command line (QtCore alone) can read it.

#include <string>
#include <string_view>
#include <vector>

#include "dvd/dvd_options.h"

namespace kestrel::project {

enum class OptionKind {
    Flag,    // given or not; a project's `true` or `false`
    Value,   // one string; a later one on the command line wins
    List,    // repeatable; a project's array of strings
};

// Where the paths are in a value. A project keeps them relative to its own folder; files that
// are read must exist when it is opened.
enum class PathsIn {
    None,
    Whole,         // the value is a file or folder that is read (a page)
    WholeOutput,   // the value is a file or folder that the build writes (OUTDIR, --iso)
    TitleFile,     // PAGE:BUTTON=FILE[@TIME]: FILE, read
    ChaptersFile,  // FILE=TIME,TIME,...: FILE, read
    AfterEquals,   // KEY=FILE: FILE, read
    SubtitleFiles, // FILE=SUBFILE[:LANG]: FILE and SUBFILE, read
};

// How a value is checked when a project is read (with the parsers of the build itself).
enum class ValueCheck { None, Title, Text, Chapters, Subtitles, MenuAudio, PlayAll, Aspect, Medium };

// Which of a list's values a command line's value replaces when it builds over a project: the
// project's value with the same key (the same button, area or film); other values are added.
enum class ListKey {
    None,              // values are added
    BeforeFirstEqual,  // PAGE:KEY=..., PAGE=...
    BeforeLastEqual,   // FILE=... (compared as absolute paths)
    Button,            // what a numbered button plays, PAGE:BUTTON[=...]: a command line's value for
                       // a button replaces the project's of every option keyed so (a film or Play All)
    Subtitle,          // FILE=SUBFILE[:LANG]: the same film and subtitle file, whatever the language
    Whole,             // the list is replaced (the pages)
};

struct DiscOption {
    std::string_view name;        // the long option ("title"); for a positional word, its name
    char shortName;               // 'q' for -q; 0 none
    bool positional;              // the command line's words (PAGE..., OUTDIR), not an option
    bool saved;                   // kept in a project; false: a way of running
    std::string_view key;         // the project's key ("titles")
    OptionKind kind;
    std::string_view valueName;   // "PAGE:BUTTON=FILE[@TIME]"; empty for a flag
    std::string_view help;        // kestrel dvd --help
    PathsIn paths;
    ValueCheck check;
    ListKey listKey;
    bool pageFirst;               // values begin with a page's number (PAGE:... or PAGE=...): the
                                  // disc window renumbers them when pages move
    bool dvd::DvdOptions::*flag;
    std::string dvd::DvdOptions::*value;
    std::vector<std::string> dvd::DvdOptions::*list;
};

using dvd::DvdOptions;

// In the order of the command line's help and of a written project.
inline const DiscOption kDiscOptions[] = {
    {"PAGE", 0, true, true, "pages", OptionKind::List, "PAGE...", "a design file or asset folder",
     PathsIn::Whole, ValueCheck::None, ListKey::Whole, false, nullptr, nullptr, &DvdOptions::pages},
    {"OUTDIR", 0, true, true, "output", OptionKind::Value, "OUTDIR", "the output folder", PathsIn::WholeOutput,
     ValueCheck::None, ListKey::None, false, nullptr, &DvdOptions::outdir, nullptr},
    {"title", 0, false, true, "titles", OptionKind::List, "PAGE:BUTTON=FILE[@TIME]",
     "The video that numbered button BUTTON of page PAGE plays (repeatable). Buttons naming the same file "
     "share one title; @TIME (seconds or [HH:]MM:SS[.mmm]) starts the button at a chapter there. Files that are "
     "not DVD MPEG-2 of the disc's standard are converted.",
     PathsIn::TitleFile, ValueCheck::Title, ListKey::Button, true, nullptr, nullptr, &DvdOptions::titles},
    {"chapters", 0, false, true, "chapters", OptionKind::List, "FILE=TIME,TIME,...",
     "More chapter points of a film that a button plays, for the remote's next and previous keys (repeatable); "
     "every:DURATION puts one every so long. The film's own chapter marks are used when it has none given.",
     PathsIn::ChaptersFile, ValueCheck::Chapters, ListKey::BeforeLastEqual, false, nullptr, nullptr,
     &DvdOptions::chapters},
    {"subtitles", 0, false, true, "subtitles", OptionKind::List, "FILE=SUBFILE[:LANG]",
     "A subtitle file (SubRip, WebVTT, ASS/SSA) for a film a button plays, in language LANG (a two-letter code; "
     "repeatable).",
     PathsIn::SubtitleFiles, ValueCheck::Subtitles, ListKey::Subtitle, false, nullptr, nullptr,
     &DvdOptions::subtitles},
    {"menu-audio", 0, false, true, "menu-audio", OptionKind::List, "PAGE=FILE",
     "The sound under a page (PAGE a page number, or all), played again from its start for as long as the viewer "
     "stays; any file ffmpeg reads (repeatable).",
     PathsIn::AfterEquals, ValueCheck::MenuAudio, ListKey::BeforeFirstEqual, true, nullptr, nullptr,
     &DvdOptions::menuAudio},
    {"play-all", 0, false, true, "play-all", OptionKind::List, "PAGE:BUTTON",
     "That numbered button plays every title of the disc in order, and comes back to it.", PathsIn::None,
     ValueCheck::PlayAll, ListKey::Button, true, nullptr, nullptr, &DvdOptions::playAll},
    {"intro", 0, false, true, "intro", OptionKind::Value, "FILE",
     "A film the disc plays first, before page 1 (the menu and title keys skip it).", PathsIn::Whole,
     ValueCheck::None, ListKey::None, false, nullptr, &DvdOptions::intro, nullptr},
    {"placeholder-titles", 0, false, true, "placeholder-titles", OptionKind::Flag, "",
     "A short labelled title for every numbered button without --title.", PathsIn::None, ValueCheck::None,
     ListKey::None, false, &DvdOptions::placeholderTitles, nullptr, nullptr},
    {"text", 0, false, true, "texts", OptionKind::List, "PAGE:KEY=TEXT",
     "Draws TEXT into a text area (repeatable); KEY is main, a numbered button, n or p. Vertically centred, cut "
     "at the area's edges.",
     PathsIn::None, ValueCheck::Text, ListKey::BeforeFirstEqual, true, nullptr, nullptr, &DvdOptions::texts},
    {"iso", 0, false, true, "iso", OptionKind::Value, "FILE", "Also master an ISO image.", PathsIn::WholeOutput,
     ValueCheck::None, ListKey::None, false, nullptr, &DvdOptions::iso, nullptr},
    {"bake-normal", 0, false, true, "bake-normal", OptionKind::Flag, "",
     "Draw the Normal state into the menu video; the subpicture keeps only Select and Active (for players that "
     "show only the highlighted button).",
     PathsIn::None, ValueCheck::None, ListKey::None, false, &DvdOptions::bakeNormal, nullptr, nullptr},
    {"aspect", 0, false, true, "aspect", OptionKind::Value, "ASPECT",
     "Show every page at this aspect, 4:3 or 16:9, whatever its design says.", PathsIn::None, ValueCheck::Aspect,
     ListKey::None, false, nullptr, &DvdOptions::aspect, nullptr},
    {"medium", 0, false, true, "medium", OptionKind::Value, "MEDIUM",
     "The disc to fill: dvd5 (4.70 GB, the default), dvd9 (8.54 GB) or a size such as 700MB or 4GiB. The films' "
     "video rate is chosen to fill it.",
     PathsIn::None, ValueCheck::Medium, ListKey::None, false, nullptr, &DvdOptions::medium, nullptr},
    {"kit-only", 0, false, false, "kit-only", OptionKind::Flag, "", "Write the authoring kit and stop; run no tool but ffprobe (the --menu-audio lengths).",
     PathsIn::None, ValueCheck::None, ListKey::None, false, &DvdOptions::kitOnly, nullptr, nullptr},
    {"plan", 0, false, false, "plan", OptionKind::Flag, "",
     "Read the films, print the disc's plan (its size, each title's length and rate) and stop; write nothing.",
     PathsIn::None, ValueCheck::None, ListKey::None, false, &DvdOptions::planOnly, nullptr, nullptr},
    {"json", 0, false, false, "json", OptionKind::Flag, "", "With --plan: the plan as one JSON object.",
     PathsIn::None, ValueCheck::None, ListKey::None, false, &DvdOptions::json, nullptr, nullptr},
    {"quiet", 'q', false, false, "quiet", OptionKind::Flag, "", "Print nothing but problems.", PathsIn::None,
     ValueCheck::None, ListKey::None, false, &DvdOptions::quiet, nullptr, nullptr},
};

// A flag that a project keeps is turned off on the command line by this prefix and its name
// (--no-placeholder-titles): the project's flag is left out.
inline constexpr std::string_view kFlagOffPrefix = "no-";

// The row of a long option or a project key; null for none.
inline const DiscOption* optionNamed(std::string_view name)
{
    for (const DiscOption& option : kDiscOptions) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}
inline const DiscOption* optionWithKey(std::string_view key)
{
    for (const DiscOption& option : kDiscOptions) {
        if (option.key == key) {
            return &option;
        }
    }
    return nullptr;
}

// The extension of a disc project, and whether a path has it.
inline constexpr std::string_view kProjectExtension = ".kdisc";
inline bool isProjectPath(std::string_view path)
{
    return path.size() > kProjectExtension.size() &&
           path.substr(path.size() - kProjectExtension.size()) == kProjectExtension;
}

}  // namespace kestrel::project
