// libFuzzer entry point for an asset folder given as a page: GP1.txt, the format record
// (KestrelFormat.txt) and DSC_BG.bmp.
#include <cstddef>
#include <cstdint>

#include "exercise/dvd_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::exerciseAssetFolder(data, size);
    return 0;
}
