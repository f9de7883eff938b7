#pragma once
// The menu assets written into an output folder as a whole set or not at all: GroupList.txt,
// the format record (generate/format_record.h), the pictures and GP1.txt are written into a
// private folder inside the output folder (same file system), and only when every one of them
// is written are they moved into their places, each by a rename. A set that cannot be written
// completely (a full disk, a file in the way) leaves the output folder as it was. Files there
// that are not part of the set, the user's, are never touched; a set file's place taken by a
// folder, a link or anything but a file the user may write is not replaced.

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/menu_design.h"
#include "generate/generate.h"
#include "imaging/file_spec.h"

namespace kestrel {

class ImageImporter;

struct AssetSetResult {
    // The files now in the folder, in the order they were put in ("GroupList.txt" first,
    // "GP1.txt" last); empty unless the whole set is there.
    std::vector<std::string> written;
    // The outputs that could not be written, each once with the system's reason; empty when
    // the set is written.
    std::vector<OutputFailure> failures;
    // The other files of a set that failed: written beside, but not put in without the rest.
    std::size_t heldBack = 0;

    bool complete() const { return failures.empty(); }
};

// The names of the set that `design` makes, in the order they are put in.
std::vector<std::string> assetSetNames(const MenuDesign& design);

// Writes the set of `design` into `folder` (which must exist) from the open design file, as
// generateMenuAssets draws it, with the format record of the design's frame. Replaces the
// non-empty thumbnail rectangles of `design` by their fitted form, as generateMenuAssets does.
AssetSetResult writeAssetSet(ImageImporter& designFile, const FileSpec& folder, MenuDesign& design);
AssetSetResult writeAssetSet(const FileSpec& designFile, const FileSpec& folder, MenuDesign& design);

// "FOLDER: left as it was: the 12 other files of the set are not put in without the one above"
// (or "without the 2 above"): the line after the "not written" lines of a set that failed; empty
// when nothing was held back.
std::string heldBackLine(const std::string& folderPath, const AssetSetResult& result);

}  // namespace kestrel
