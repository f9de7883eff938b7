#pragma once
// A text or binary file written from the start: created when missing, truncated when present,
// bytes written unchanged (no line-end translation).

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

    bool isOpen() const;
    // Why opening or the first failed write failed, in the system's words; "" while all went well.
    const std::string& errorMessage() const { return error_; }
    bool failed() const { return !error_.empty(); }

private:
    std::unique_ptr<QFile> file_;
    std::string error_;
};

}  // namespace kestrel
