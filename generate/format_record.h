#pragma once
// The format record of a menu asset folder, "KestrelFormat.txt": the standard and the aspect of
// the design the assets were written from, which GP1.txt (whose keys are fixed) and the pictures
// do not say. generate and OK write it beside GP1.txt; kestrel dvd and the disc window read it
// with the folder (readAssetFolder). It is plain text in GP1.txt's form, one key and its value
// a line:
//
//     kestrel-format 1
//     standard PAL
//     aspect 16:9
//
// Read strictly, since a folder is outside input: each key once, nothing else, at most
// kMaxFormatRecordBytes; tolerated as in GP1.txt are runs of spaces or tabs, blank lines and
// CR LF line ends. Standard C++ only.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "analysis/design_frame.h"
#include "analysis/menu_design.h"
#include "generate/menu_description_reader.h"

namespace kestrel {

inline constexpr const char* kFormatRecordName = "KestrelFormat.txt";
// The record is three short lines; anything larger is refused before it is read.
inline constexpr std::size_t kMaxFormatRecordBytes = 4096;
// The version this Kestrel writes and reads.
inline constexpr int kFormatRecordVersion = 1;

// The record's text for a frame: exactly the three lines above, each ended by a line feed.
std::string formatRecordText(const DesignFrame& frame);

// Parses a record. On success sets `frame` to the frame of its standard and aspect and returns
// true; otherwise leaves `frame` untouched and says in `error` (when given) what is wrong.
bool readFormatRecord(std::string_view text, DesignFrame& frame, MenuDescriptionError* error = nullptr);

// What is wrong in an asset folder: the file, named as in the folder, and the problem in it.
struct AssetFolderProblem {
    std::string file;      // "GP1.txt", "KestrelFormat.txt"
    std::string message;   // "line 3: ...", or the message alone; without the file's name
};

// Reads an asset folder's GP1.txt (readMenuDescriptionFile) and its format record. With a
// record, the design's frame is the record's, whose standard must be that of DSC_BG.bmp when
// that picture is readable; without one the frame is as readMenuDescriptionFile gives it
// (DSC_BG.bmp's standard, 4:3), as for folders written before the record. On failure `design`
// is untouched and `problem` says which file is wrong and how.
bool readAssetFolder(const std::filesystem::path& folder, MenuDesign& design, AssetFolderProblem& problem);

}  // namespace kestrel
