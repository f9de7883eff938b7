// Writes the benchmark's full menu design: all 13 buttons, 12 thumbnails, a colour chart.
//
//   make_bench_menu OUTPUT.psd [raw|rle|zip|zip-prediction]     (default rle)

#include <cstdio>
#include <cstring>
#include <exception>

#include "tests/support/rich_menu.h"

// Picks a compression from the optional second argument, builds the menu fixture with it and
// writes it to the path in the first. Wrong arguments end with status 64 before anything is
// written, an exception while building or writing ends with 1, and success with 0.
int main(int argc, char** argv)
{
    using kestrel::testing::PsdCompression;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_bench_menu OUTPUT.psd [raw|rle|zip|zip-prediction]\n");
        return 64;
    }
    PsdCompression compression = PsdCompression::Rle;
    if (argc == 3) {
        const struct {
            const char* name;
            PsdCompression value;
        } names[] = {{"raw", PsdCompression::Raw},
                     {"rle", PsdCompression::Rle},
                     {"zip", PsdCompression::Zip},
                     {"zip-prediction", PsdCompression::ZipPrediction}};
        // Names must match exactly, so "RLE" leaves this false and is refused instead of being
        // written with the default compression.
        bool known = false;
        for (const auto& n : names) {
            if (std::strcmp(argv[2], n.name) == 0) {
                compression = n.value;
                known = true;
            }
        }
        if (!known) {
            std::fprintf(stderr, "make_bench_menu: unknown compression '%s'\n", argv[2]);
            return 64;
        }
    }
    try {
        kestrel::testing::writeMenuFixture(kestrel::testing::richMenuFixture(compression), argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_bench_menu: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
