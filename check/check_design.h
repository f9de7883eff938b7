#pragma once
// The design check: what in a design will not work as the designer means it.

#include <string>
#include <vector>

#include "analysis/menu_design.h"
#include "check/finding.h"
#include "imaging/file_spec.h"

namespace kestrel {

class ImageImporter;

// Analyses the design exactly as analyzeDesign does, filling `design` the same way, and checks
// it while analysis draws: the images analysis reads are drawn once for both, the button masks
// once more for the check. Nothing is written. Findings come in image order, each image's in
// the order of the checks. False, with `reason`, when the design is refused or an image cannot
// be drawn; `findings` is then empty.
bool analyzeAndCheckDesign(const FileSpec& designFile, MenuDesign& design,
                           std::vector<Finding>& findings, std::string* reason = nullptr);
// The same for a design file that is open already (see analyzeDesign), left open.
bool analyzeAndCheckDesign(ImageImporter& designFile, MenuDesign& design,
                           std::vector<Finding>& findings, std::string* reason = nullptr);

// The layer name of every image of the design, image 1 (the merged picture, "") first; empty
// when the file cannot be read.
std::vector<std::string> layerNamesOf(const FileSpec& designFile);
std::vector<std::string> layerNamesOf(ImageImporter& designFile);

}  // namespace kestrel
