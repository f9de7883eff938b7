#pragma once
// Failure reasons handed back through an optional `std::string* reason`.
//
// A reason says what went wrong in words for the user and never names the file it is about:
// the caller that reports it adds the name once ("PATH: REASON", "PATH: not written: REASON").

#include <string>
#include <utility>

namespace kestrel {

// Stores `text` where the caller asked for a reason; does nothing for a null `reason`.
inline void setReason(std::string* reason, std::string text)
{
    if (reason != nullptr) {
        *reason = std::move(text);
    }
}

}  // namespace kestrel
