// libFuzzer entry point for what ffprobe and ffmpeg report: the JSON and the progress lines.
#include <cstddef>
#include <cstdint>

#include "exercise/dvd_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::exerciseToolReports(data, size);
    return 0;
}
