#pragma once
// Where a document's bytes come from: a file read on demand or bytes already in memory.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::psd {

class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Copies n bytes from offset into dst; the caller has checked that they lie in the file.
    // Throws PsdError when the medium fails.
    virtual void read(std::uint64_t offset, void* dst, std::size_t n) const = 0;
};

class MemorySource : public Source {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t size() const override { return size_; }
    void read(std::uint64_t offset, void* dst, std::size_t n) const override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Reads through a small block cache: the structure is parsed from many small reads.
class FileSource : public Source {
public:
    // Null with `reason` set when the file cannot be opened.
    static std::unique_ptr<FileSource> open(const std::filesystem::path& path, std::string& reason);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t size() const override { return size_; }
    void read(std::uint64_t offset, void* dst, std::size_t n) const override;

private:
    FileSource(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
    void readRaw(std::uint64_t offset, void* dst, std::size_t n) const;

    static constexpr std::size_t kBlock = 64 * 1024;
    std::FILE* file_;
    std::uint64_t size_;
    mutable std::vector<std::uint8_t> block_;
    mutable std::uint64_t blockStart_ = 0;
    mutable bool blockValid_ = false;
};

}  // namespace kestrel::psd
