#pragma once
// Runs the menu description reader over bytes and, when it accepts them, checks the round trip:
// the record written, read again and written again gives the same text.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel {

// "refused: <line and reason>" or "read". Aborts when the reader breaks a promise: a refusal
// without a reason, or an accepted text whose record does not come back from its own
// written form unchanged.
std::string exerciseMenuDescription(const std::uint8_t* data, std::size_t size);

}  // namespace kestrel
