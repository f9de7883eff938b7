#include "imaging/psd_importer.h"

namespace kestrel {

std::unique_ptr<ImporterInstance> openPsdImporter(const FileSpec& /*spec*/, std::string& reason)
{
    reason = "no reader for layered files is built in yet";
    return nullptr;
}

}  // namespace kestrel
