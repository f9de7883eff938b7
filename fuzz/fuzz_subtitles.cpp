// libFuzzer entry point for subtitle files: SubRip, WebVTT and ASS.
#include <cstddef>
#include <cstdint>

#include "exercise/dvd_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::exerciseSubtitles(data, size);
    return 0;
}
