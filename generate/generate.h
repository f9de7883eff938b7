#pragma once
// Generation of the menu assets into the output folder.

#include <string>
#include <vector>

#include "analysis/menu_design.h"
#include "imaging/file_spec.h"

namespace kestrel {

class ImageImporter;

// One output that could not be written, with the system's reason.
struct OutputFailure {
    std::string fileName;   // the output's name in the folder ("GP1.txt", "btn1plusBG.bmp")
    std::string reason;
};

// Writes GroupList.txt, GP1.txt and every bitmap into `folder`. Every step is attempted
// whatever happened before; the outputs that could not be written are returned (empty when
// all went well). Replaces the non-empty thumbnail rectangles of ids 0 .. 35 in `design` by
// their fitted form.
std::vector<OutputFailure> generateMenuAssets(const FileSpec& designFile, const FileSpec& folder,
                                              MenuDesign& design);

// As above; `written` (when given) receives the names of the files written, in the order
// they were finished ("GroupList.txt" first, "GP1.txt" last).
std::vector<OutputFailure> generateMenuAssets(const FileSpec& designFile, const FileSpec& folder,
                                              MenuDesign& design,
                                              std::vector<std::string>* written);

// As above, drawing from a design file that is open already: the importer analysis read the
// design with (analyzeDesign), so that a command parses its design once.
std::vector<OutputFailure> generateMenuAssets(ImageImporter& designFile, const FileSpec& folder,
                                              MenuDesign& design,
                                              std::vector<std::string>* written = nullptr);

}  // namespace kestrel
