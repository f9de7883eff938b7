#pragma once
// A text or binary file written from the start: created when missing, written over in place
// when present and cut to what was written when it is finished (imaging/overwrite.h), bytes
// written unchanged (no line-end translation).

#include <cstddef>
#include <memory>
#include <string>

#include "imaging/file_spec.h"

class QFile;

namespace kestrel {

class OutputFile {
public:
    explicit OutputFile(const FileSpec& spec);
    virtual ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes `count` bytes. 0 when the system reports success, -1 otherwise (also when the
    // file could not be opened).
    int write(std::size_t count, const void* bytes);
    // write() of the text without its terminating NUL.
    int writeText(const char* text);

    // Cuts the file to what was written (an older, longer file leaves nothing behind) and
    // closes it; its failure counts as a failed write. The destructor finishes a file that
    // was not finished.
    void finish();

    bool isOpen() const;
    // Why opening or the first failed write failed, in the system's words; "" while all went well.
    const std::string& errorMessage() const { return error_; }
    bool failed() const { return !error_.empty(); }

private:
    std::unique_ptr<QFile> file_;
    long long written_ = 0;   // bytes the system took
    std::string error_;
};

}  // namespace kestrel
