#pragma once
// The plain-text files beside the assets (GP1.txt, KestrelFormat.txt) as lines of fields.

#include <string>
#include <string_view>
#include <vector>

#include "generate/menu_description_reader.h"

namespace kestrel {

struct FieldLine {
    int number = 0;                        // 1-based
    std::vector<std::string_view> fields;  // views into the text that was split
};

// Splits `text` at line feeds (a carriage return before one is dropped) into fields between
// runs of blanks and tabs; lines without a field are left out. False, with the line and the
// reason in `error`, at a byte that is not plain ASCII text; `what` names the file's kind in
// that reason ("a menu description").
bool splitFieldLines(std::string_view text, const char* what, std::vector<FieldLine>& lines,
                     MenuDescriptionError& error);

// "0x1F".
std::string hexByte(unsigned char c);

}  // namespace kestrel
