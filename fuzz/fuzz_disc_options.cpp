// libFuzzer entry point for the values of kestrel dvd's options and their times.
#include <cstddef>
#include <cstdint>

#include "exercise/dvd_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::exerciseDiscOptions(data, size);
    return 0;
}
