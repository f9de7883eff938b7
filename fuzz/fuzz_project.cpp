// libFuzzer entry point for the disc project's reader (.kdisc files).
#include <cstddef>
#include <cstdint>

#include "exercise/project_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::exerciseProject(data, size);
    return 0;
}
