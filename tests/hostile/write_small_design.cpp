// Writes the small menu design of the hostile tests: kestrel_small_design FILE.
#include <cstdio>

#include "tests/hostile/hostile_files.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrel_small_design FILE\n");
        return 64;
    }
    kestrel::testing::writeBytes(argv[1], kestrel::testing::smallDesign());
    return 0;
}
