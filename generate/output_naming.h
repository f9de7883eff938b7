#pragma once
// Names of the generator's outputs and of buttons, and the join of the output folder and a name.

#include <cstdint>

#include "analysis/menu_design.h"
#include "generate/text_buffer.h"
#include "imaging/file_spec.h"

namespace kestrel {

// "btn1" .. "btn34", "next", "prev", "main": the stem of a button's file names.
void buttonFileStem(ButtonId id, TextBuffer& out);
// "1" .. "34", "n", "p" ("37" for Main): a button's name inside the menu description.
void buttonTextName(ButtonId id, TextBuffer& out);

void groupListFileName(TextBuffer& out);                  // "GroupList.txt"
void groupFileName(std::uint32_t group, TextBuffer& out); // "GP1.txt"
void backgroundFileName(TextBuffer& out);                 // "DSC_BG.bmp"
void subpictureFileName(TextBuffer& out);                 // "DSC_SP.bmp"
void buttonArtFileName(ButtonId id, TextBuffer& out);     // "btn1plusBG.bmp"
void buttonMaskFileName(ButtonId id, TextBuffer& out);    // "btn1plusMASK.bmp"
void thumbnailFileName(ButtonId id, TextBuffer& out);     // "btn1thumMASK.bmp"

// The file `name` inside `folder`, joined with the platform's separator (none is added when the
// folder's path already ends in one). An empty folder gives an empty FileSpec: nothing can be
// written to it.
FileSpec outputFileSpec(const FileSpec& folder, const char* name);

FileSpec groupListFileSpec(const FileSpec& folder);
FileSpec groupFileSpec(const FileSpec& folder, std::uint32_t group);
FileSpec backgroundFileSpec(const FileSpec& folder);
FileSpec subpictureFileSpec(const FileSpec& folder);
FileSpec buttonArtFileSpec(const FileSpec& folder, ButtonId id);
FileSpec buttonMaskFileSpec(const FileSpec& folder, ButtonId id);
FileSpec thumbnailFileSpec(const FileSpec& folder, ButtonId id);

}  // namespace kestrel
