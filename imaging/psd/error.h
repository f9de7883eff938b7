#pragma once
// The reader's one error type: a message for the user saying what is wrong with the file.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kestrel::psd {

class PsdError : public std::runtime_error {
public:
    explicit PsdError(const std::string& message) : std::runtime_error(message) {}
};

// Fixed limits of what the reader accepts.
struct Limits {
    // The most memory one decoded picture or layer may make us allocate.
    std::uint64_t maxAllocation = std::uint64_t{1} << 30;
};

}  // namespace kestrel::psd
