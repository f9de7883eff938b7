#pragma once
// Reads a menu description ("GP1.txt") back into a MenuDesign: the form that generate and the
// settings dialog's OK write, and that users may edit by hand. Standard C++ only.
//
// What the file holds is taken as it stands: the "thumbnail" lines carry fitted rectangles and
// are not fitted again. What it does not hold gets the analysis defaults: regions without a
// line are absent (-1), the button text settings without their own line are the main text's,
// buttons without a section have no links, and the subpicture census is the "orgcolor" block.
//
// Tolerated beyond what the writer writes: any run of spaces or tabs between fields, leading
// and trailing blanks, CR LF line ends, blank lines anywhere, lines in another order (the
// "autoaction" line belongs to the button of the line before it).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/menu_design.h"

namespace kestrel {

struct MenuDescriptionError {
    int line = 0;          // 1-based; 0 when the problem is the file as a whole
    std::string message;   // what is wrong, in words for the user, without the file name

    // "line 12: ..." or the message alone.
    std::string text() const;
};

// A menu description is a few kilobytes; larger files are refused before they are read.
inline constexpr std::size_t kMaxMenuDescriptionBytes = 1 << 20;

// Parses `text`. On success fills all of `design` and returns true; otherwise leaves `design`
// untouched and says in `error` (when given) what is wrong and on which line.
bool readMenuDescription(std::string_view text, MenuDesign& design,
                         MenuDescriptionError* error = nullptr);

// Reads the file and parses it. A file that cannot be opened, or is larger than
// kMaxMenuDescriptionBytes, is an error of line 0. The design's frame is the one of the
// background picture beside the file (DSC_BG.bmp): PAL when it is 720 x 576, else NTSC, 4:3
// (the assets do not say the aspect).
bool readMenuDescriptionFile(const std::filesystem::path& path, MenuDesign& design,
                             MenuDescriptionError* error = nullptr);

// The standard whose frame a BMP picture has (720 x 480 NTSC, 720 x 576 PAL); none when the
// file is not a readable BMP or has another size. Reads only the headers.
std::optional<VideoStandard> standardOfBackground(const std::filesystem::path& picture);

// The ButtonId of a button's text name: "1" .. "34", "n", "p", and "37" for the main button
// (the name the writer gives it in navigation links). kNoButton for anything else.
ButtonId buttonIdOfTextName(std::string_view name);

}  // namespace kestrel
