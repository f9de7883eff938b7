// libFuzzer entry point for the menu description reader: whatever it accepts must come back
// unchanged from its own written form.
#include <cstddef>
#include <cstdint>

#include "exercise/menu_description_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::exerciseMenuDescription(data, size);
    return 0;
}
