#pragma once
// The bridge from the layered-file reader (imaging/psd) to the importer interface.

#include <memory>
#include <string>

#include "imaging/file_spec.h"
#include "imaging/importer.h"

namespace kestrel {

// An importer on the design file, or null with `reason` saying why it cannot be read.
std::unique_ptr<ImporterInstance> openPsdImporter(const FileSpec& spec, std::string& reason);

}  // namespace kestrel
