#pragma once
// Reads text subtitles: SubRip (.srt), WebVTT (.vtt) and ASS/SSA (.ass, .ssa), the format told
// from the text itself. Kept of the styling: italics and bold, the line breaks, and where a
// cue goes (ASS's alignment and \pos, SubRip's {\an8}, WebVTT's line setting); fonts, colours,
// sizes, karaoke, drawings and effects are left to the disc's own look. Text that is not UTF-8
// is read as Windows-1252, the usual other encoding of subtitle files.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "subtitles/subtitle_track.h"

namespace kestrel::subtitles {

enum class SubtitleFormat { SubRip, WebVtt, Ass };

// The format of a subtitle text: WebVTT when it starts with "WEBVTT", ASS when a section
// header of ASS ("[Script Info]", "[Events]", ...) comes first, SubRip otherwise.
SubtitleFormat detectFormat(std::string_view text);
const char* formatName(SubtitleFormat format);

// A file larger than this is no subtitle file.
inline constexpr std::size_t kMaxSubtitleBytes = 64 * 1024 * 1024;
// A track of more cues than this is not read (two hours of dense dialogue have about 2,000).
inline constexpr std::size_t kMaxCues = 200000;

struct ReadError {
    int line = 0;          // 1-based; 0 when it concerns the whole text
    std::string text;      // what is wrong, for the user
};

// Parses the text into `track` (sorted by start, cues without text left out). False, with the
// line and the reason, for a text that is not subtitles of its format.
bool readSubtitles(std::string_view text, Track& track, ReadError& error);

// Reads a subtitle file. False, with "line N: reason" (or the reason alone) in `error`; the
// caller names the file.
bool readSubtitleFile(const std::filesystem::path& file, Track& track, std::string& error);

}  // namespace kestrel::subtitles
