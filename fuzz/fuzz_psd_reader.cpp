// libFuzzer entry point for the PSD/PSB reader. Built with replay_main.cpp instead of
// libFuzzer it replays files given on the command line.
#include <cstddef>
#include <cstdint>

#include "exercise/psd_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::psd::exercisePsd(data, size);
    return 0;
}
