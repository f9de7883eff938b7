// libFuzzer entry point for a film's DVD subtitle track: its setup and subpicture units.
#include <cstddef>
#include <cstdint>

#include "exercise/dvd_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::exerciseDvdSubpictures(data, size);
    return 0;
}
