#pragma once
// Writes a test document to a temporary file for the importer, which reads files.

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "imaging/file_spec.h"
#include "tests/support/psd_writer.h"

namespace kestrel::testing {

class TempPsd {
public:
    explicit TempPsd(const std::vector<std::uint8_t>& bytes)
    {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("kestrel-psd-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".psd");
        std::ofstream f(path_, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    explicit TempPsd(const PsdDocument& doc) : TempPsd(writePsd(doc)) {}
    ~TempPsd()
    {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    TempPsd(const TempPsd&) = delete;
    TempPsd& operator=(const TempPsd&) = delete;

    FileSpec spec() const { return FileSpec{path_}; }

private:
    std::filesystem::path path_;
};

}  // namespace kestrel::testing
