/*
 * Keeps a file handle that is non-null only while the file is open; without it write fails and
 * finish does nothing. Bytes taken by the system add up to the length finish cuts to. The first
 * error text is kept over later ones.
 */
#include "generate/output_file.h"

#include <cstring>

#include <QFile>

#include "imaging/overwrite.h"

namespace kestrel {

OutputFile::OutputFile(const FileSpec& spec)
{
    std::string path;
    if (!fileSpecToPath(spec, path)) {
        error_ = "no file name";
        return;
    }
    file_ = std::make_unique<QFile>(QString::fromUtf8(path.data(), qsizetype(path.size())));
    // Unbuffered: every write goes to the system at once, so its result is the system's.
    if (!openToOverwrite(*file_)) {
        error_ = file_->errorString().toStdString();
        file_.reset();
    }
}

// A failure found here can't be read any more; call finish() first and then failed() to see it.
OutputFile::~OutputFile()
{
    finish();
}

void OutputFile::finish()
{
    if (!file_) {
        return;
    }
    // The cut stands first in the condition so that it runs even after a failed write.
    if (!cutToLength(*file_, written_) && error_.empty()) {
        error_ = file_->errorString().toStdString();
    }
    file_.reset();
}

bool OutputFile::isOpen() const { return file_ != nullptr; }

int OutputFile::write(std::size_t count, const void* bytes)
{
    if (!file_) {
        return -1;
    }
    // Tested before bytes is touched, so writeText(nullptr) succeeds on an open file.
    if (count == 0) {
        return 0;
    }
    const qint64 written = file_->write(static_cast<const char*>(bytes), qint64(count));
    if (written > 0) {
        written_ += written;
    }
    if (written < 0) {
        if (error_.empty()) {
            error_ = file_->errorString().toStdString();
        }
        return -1;
    }
    return 0;
}

int OutputFile::writeText(const char* text)
{
    return write(text ? std::strlen(text) : 0, text);
}

}  // namespace kestrel
