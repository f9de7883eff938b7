// libFuzzer entry point for OUTDIR's record of written files: whatever it says, nothing but an
// unchanged file of Kestrel's is removed.
#include <cstddef>
#include <cstdint>

#include "exercise/dvd_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::exerciseOutputRecord(data, size);
    return 0;
}
