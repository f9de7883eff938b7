// libFuzzer entry point for Blu-ray subtitles: a .sup stream of presentation graphics.
#include <cstddef>
#include <cstdint>

#include "exercise/dvd_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::exercisePgsSubtitles(data, size);
    return 0;
}
