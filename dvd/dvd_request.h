#pragma once
// The forms of the repeatable options of `kestrel dvd` (dvd/dvd_options.h holds them as given).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/menu_design.h"
#include "dvd/dvd_options.h"
#include "dvd/film_options.h"

namespace kestrel::dvd {

// --title PAGE:BUTTON=FILE[@TIME] (dvd/film_options.h tells where a file name ends)
struct TitleRequest {
    int page = 0;                  // 1-based
    ButtonId button = kNoButton;   // a numbered button
    std::string file;              // UTF-8, as given (without its @TIME)
    std::optional<std::int64_t> startMs;   // FILE@TIME: the chapter where the button starts
    std::string option;            // the option as given, for messages
};

// --subtitles FILE=SUBFILE[:LANG]: a subtitle file for a film, split at the last '=', LANG a
// two-letter language code (none: undetermined).
struct SubtitleOption {
    std::string file;              // the film, as given
    std::string subtitleFile;      // as given
    std::string language;          // "" undetermined
    std::string option;
};
bool parseSubtitleOption(const std::string& value, SubtitleOption& out, std::string& error);
bool parseSubtitles(const DvdOptions& options, std::vector<SubtitleOption>& subtitles, std::vector<std::string>& errors);

// --menu-audio PAGE=FILE: the sound under a page (PAGE a number, or "all": 0).
struct MenuAudioRequest {
    int page = 0;                  // 0: every page
    std::string file;
    std::string option;
};
bool parseMenuAudioOption(const std::string& value, MenuAudioRequest& out, std::string& error);

// --play-all PAGE:BUTTON: the numbered button that plays every title.
struct PlayAllRequest {
    int page = 0;
    ButtonId button = kNoButton;
    std::string option;
};
bool parsePlayAllOption(const std::string& value, PlayAllRequest& out, std::string& error);

// The --menu-audio and --play-all values of `options`, parsed; every malformed value adds its
// line to `errors`; false when there is any.
bool parseMenus(const DvdOptions& options, std::vector<MenuAudioRequest>& menuAudio, std::vector<PlayAllRequest>& playAll,
                std::vector<std::string>& errors);

// --text PAGE:KEY=TEXT
struct TextRequest {
    int page = 0;
    ButtonId key = kNoButton;      // kButtonMain for "main"
    std::string text;              // Latin-1 bytes
    std::string option;
};

// The --title and --text values of `options`, parsed, in their order. Every malformed value
// adds its line for the user to `errors` ("--title: ..."); false when there is any.
bool parseTitlesAndTexts(const DvdOptions& options, std::vector<TitleRequest>& titles,
                         std::vector<TextRequest>& texts, std::vector<std::string>& errors);


// Parses the value of --title: PAGE is a page number, BUTTON a numbered button (1 to 34),
// FILE anything after the first '=' (it may hold ':' and '=' itself). False, with the reason,
// on a malformed value.
bool parseTitleOption(const std::string& value, TitleRequest& out, std::string& error);

// Parses the value of --text (UTF-8): KEY is "main", a numbered button, "n" or "p"; TEXT is
// everything after the first '=', at most 255 characters, all of them Latin-1 (the text
// drawing's character set).
bool parseTextOption(const std::string& value, TextRequest& out, std::string& error);

// The --chapters values of `options` (FILE=TIME,TIME,...), parsed; every malformed value adds
// its line to `errors` ("--chapters: ..."); false when there is any.
bool parseChapters(const DvdOptions& options, std::vector<ChapterOption>& chapters, std::vector<std::string>& errors);

// Every value of `options` that is parsed, each list in the options' order. Every malformed
// value adds its line for the user to `errors`.
struct OptionValues {
    std::vector<TitleRequest> titles;
    std::vector<TextRequest> texts;
    std::vector<ChapterOption> chapters;
    std::vector<SubtitleOption> subtitles;
    std::vector<MenuAudioRequest> sounds;
    std::vector<PlayAllRequest> playAll;
};
OptionValues parseOptionValues(const DvdOptions& options, std::vector<std::string>& errors);

}  // namespace kestrel::dvd
