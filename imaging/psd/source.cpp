/*
 * Serves byte ranges of a document from memory or from an open file, refusing a range that passes
 * the end before anything is copied. For files, large reads go straight to the disk and small ones
 * are copied out of one cached block. A file read is const yet moves the file position and may
 * replace that block, so calls on one FileSource must not overlap.
 */
#include "imaging/psd/source.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "imaging/psd/error.h"

namespace kestrel::psd {

void MemorySource::read(std::uint64_t offset, void* dst, std::size_t n) const
{
    // The offset is tested first so that the subtraction cannot wrap, and offset + n is never
    // formed, as it could overflow.
    if (offset > size_ || n > size_ - offset)
        throw PsdError("the file is truncated at byte " + std::to_string(size_));
    if (n)
        std::memcpy(dst, data_ + offset, n);
}

std::unique_ptr<FileSource> FileSource::open(const std::filesystem::path& path, std::string& reason)
{
    // With an error code these calls report failure through it instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        reason = "the file cannot be found or is not a regular file";
        return nullptr;
    }
    std::uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        reason = "the file's size cannot be read";
        return nullptr;
    }
#ifdef _WIN32
    std::FILE* f = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
    if (!f) {
        reason = "the file cannot be opened for reading";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used.
    return std::unique_ptr<FileSource>(new FileSource(f, size));
}

FileSource::~FileSource()
{
    if (file_)
        std::fclose(file_);
}

void FileSource::readRaw(std::uint64_t offset, void* dst, std::size_t n) const
{
#ifdef _WIN32
    int rc = _fseeki64(file_, static_cast<long long>(offset), SEEK_SET);
#else
    int rc = fseeko(file_, static_cast<off_t>(offset), SEEK_SET);
#endif
    if (rc != 0 || std::fread(dst, 1, n, file_) != n)
        throw PsdError("the file could not be read at byte " + std::to_string(offset));
}

void FileSource::read(std::uint64_t offset, void* dst, std::size_t n) const
{
    if (offset > size_ || n > size_ - offset)
        throw PsdError("the file is truncated at byte " + std::to_string(size_));
    if (n == 0)
        return;
    // From 32768 bytes up the cache is bypassed and keeps its block.
    if (n >= kBlock / 2) {
        readRaw(offset, dst, n);
        return;
    }
    auto* out = static_cast<std::uint8_t*>(dst);
    while (n) {
        if (!blockValid_ || offset < blockStart_ || offset >= blockStart_ + block_.size()) {
            // Blocks start at multiples of 65536: in a file of 100000 bytes, offset 70000 loads
            // the block at 65536, cut to 34464 bytes.
            blockStart_ = offset - offset % kBlock;
            std::size_t len = std::size_t(std::min<std::uint64_t>(kBlock, size_ - blockStart_));
            block_.resize(len);
            // Cleared first because readRaw may throw, which would leave the new start paired with
            // stale bytes.
            blockValid_ = false;
            readRaw(blockStart_, block_.data(), len);
            blockValid_ = true;
        }
        std::size_t at = std::size_t(offset - blockStart_);
        // A read may cross into the next block: 10 bytes from 65530 take 6 here and 4 on the next
        // pass.
        std::size_t take = std::min(n, block_.size() - at);
        std::memcpy(out, block_.data() + at, take);
        out += take;
        offset += take;
        n -= take;
    }
}

}  // namespace kestrel::psd
