// libFuzzer entry point for analysis and generation: every input the reader accepts as a menu
// design is generated into a scratch folder, which is removed afterwards.
#include <cstddef>
#include <cstdint>

#include "exercise/generate_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::exerciseGenerate(data, size);
    return 0;
}
