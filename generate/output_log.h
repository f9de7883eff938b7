#pragma once
// What the generator wrote and what it could not write, in the order of the attempts.

#include <string>
#include <vector>

#include "generate/generate.h"

namespace kestrel {

struct OutputLog {
    std::vector<std::string> written;       // names of the files written, in order
    std::vector<OutputFailure> failures;    // names and reasons of the files not written

    void record(const std::string& fileName, bool ok, const std::string& reason)
    {
        if (ok) {
            written.push_back(fileName);
        } else {
            failures.push_back({fileName, reason.empty() ? std::string("unknown error") : reason});
        }
    }
};

}  // namespace kestrel
