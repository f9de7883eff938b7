#pragma once
// Writes a test document to a file in a scratch folder for the importer, which reads files.

#include <cstdint>
#include <vector>

#include "imaging/file_spec.h"
#include "tests/support/files.h"
#include "tests/support/psd_writer.h"

namespace kestrel::testing {

class TempPsd {
public:
    explicit TempPsd(const std::vector<std::uint8_t>& bytes) { writeBytes(folder_ / "test.psd", bytes); }
    explicit TempPsd(const PsdDocument& doc) : TempPsd(writePsd(doc)) {}

    FileSpec spec() const { return FileSpec{folder_ / "test.psd"}; }

private:
    ScratchFolder folder_;
};

}  // namespace kestrel::testing
