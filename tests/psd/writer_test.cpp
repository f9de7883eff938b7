/*
 * Checks the first bytes the test writer produces, for PSD and PSB alike.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/psd_writer.h"

namespace kestrel::testing {
namespace {

TEST(PsdWriter, StartsWithSignatureAndVersion)
{
    PsdDocument doc;
    doc.width = 4;
    doc.height = 3;
    doc.layers.push_back(solidLayer("Background", 0xFF102030, 4, 3));
    for (bool psb : {false, true}) {
        doc.psb = psb;
        std::vector<std::uint8_t> bytes = writePsd(doc);
        ASSERT_GE(bytes.size(), 26u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "8BPS");
        // Low byte of the 16-bit version: 1 for PSD, 2 for PSB.
        EXPECT_EQ(bytes[5], psb ? 2 : 1);
    }
}

}  // namespace
}  // namespace kestrel::testing
