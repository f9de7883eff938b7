// Replays inputs through the fuzz entry point without libFuzzer: psd_replay FILE|FOLDER ...
// Prints each file's outcome; a crash shows as the sanitizer's report.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "exercise/psd_exercise.h"

// Defined by the fuzz target this program is linked with; the C linkage and the signature must
// match that definition.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void replay(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives no bytes and is replayed as an empty input.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The entry point hands back no outcome, so the bytes go through exercisePsd once more to get
    // the text to print.
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    const std::string outcome = kestrel::psd::exercisePsd(bytes.data(), bytes.size());
    std::printf("%s: %s\n", path.filename().string().c_str(), outcome.empty() ? "ok" : outcome.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: psd_replay FILE|FOLDER ...\n");
        return 64;
    }
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            // Subfolders are not entered.
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    replay(entry.path());
        } else {
            replay(arg);
        }
    }
    return 0;
}
