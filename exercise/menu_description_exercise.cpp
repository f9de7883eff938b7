/*
 * Reads the bytes as a menu description and, when they are accepted, sends the record through
 * writer, reader and writer again. The two written texts are compared, not the records and not the
 * input, which may be laid out differently from what the writer makes. The writer needs a file, so
 * writeText passes each text through one scratch file and reads it back.
 */
#include "exercise/menu_description_exercise.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "generate/menu_description.h"
#include "generate/menu_description_reader.h"
#include "generate/output_file.h"

namespace kestrel {

namespace {

namespace fs = std::filesystem;

// The file the writer writes to: one per process in the temporary folder, removed at exit.
class ScratchFile {
public:
    ScratchFile()
    {
        std::error_code error;
        path_ = fs::temp_directory_path(error) /
                ("kestrel-fuzz-description-" + std::to_string(static_cast<long>(::getpid())) + ".txt");
    }
    ~ScratchFile()
    {
        std::error_code error;
        fs::remove(path_, error);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

[[noreturn]] void brokenPromise(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "broken promise: %s\n%s\n", what, detail.c_str());
    std::abort();
}

std::string writeText(const MenuDesign& design)
{
    // One path serves both calls of a round trip, so each text has to be read back before the next
    // is written.
    static ScratchFile scratch;
    {
        // The block ends the writer's hold on the file before it is opened for reading.
        OutputFile file(FileSpec{scratch.path()});
        writeMenuDescription(file, design);
        if (file.failed()) {
            brokenPromise("the scratch description could not be written", file.errorMessage());
        }
    }
    std::ifstream in(scratch.path(), std::ios::binary | std::ios::ate);
    // Opened at its end, the stream's position is the file's size. A file that does not open gives
    // an empty text.
    std::string text(in ? std::size_t(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(text.data(), std::streamsize(text.size()));
    return text;
}

}  // namespace

std::string exerciseMenuDescription(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MenuDesign design;
    MenuDescriptionError error;
    if (!readMenuDescription(text, design, &error)) {
        if (error.message.empty()) {
            // At most the first 200 bytes are shown; substr takes what there is of a shorter
            // input.
            brokenPromise("a refusal without a reason", std::string(text.substr(0, 200)));
        }
        return "refused: " + error.text();
    }
    const std::string first = writeText(design);
    MenuDesign again;
    if (!readMenuDescription(first, again, &error)) {
        brokenPromise("the reader refuses the writer's own text", error.text() + "\n" + first);
    }
    const std::string second = writeText(again);
    if (second != first) {
        brokenPromise("write -> read -> write changed the text", first + "\n----\n" + second);
    }
    return "read";
}

}  // namespace kestrel
