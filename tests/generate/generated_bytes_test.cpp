// Every byte that generation writes for a full design, pinned by digest: a change to the
// reader, the drawing, the crops or the BMP encoder that alters any output byte shows here.
// The same digests hold whatever the compression or depth of the design's channels.

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "analysis/analyze.h"
#include "generate/generate.h"
#include "tests/generate/menu_text.h"
#include "tests/support/rich_menu.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

using testing::PsdCompression;

// Bytes 38 .. 45 of a BMP: horizontal and vertical resolution, checked on their own.
constexpr std::size_t kResolutionAt = 38;
// Two fields of four bytes each, 38 to 41 and 42 to 45, so le32 reads the second at kResolutionAt
// + 4.
constexpr std::size_t kResolutionSize = 8;

// Joins four bytes, lowest first, into one number. operator[] does not check the index, so the
// caller must have made sure that at + 4 does not pass the end of the string.
std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    // The test compares before it decrements, so the body sees 3, 2, 1, 0 and the highest byte
    // goes in first. For the bytes 13 0B 00 00 (hexadecimal), v becomes 0, 0, 0x0B and then
    // 0x0B13, which is 2835.
    for (std::size_t i = 4; i-- > 0;) {
        // The cast must stay: where char is signed, a byte of 0x80 or more would turn into a
        // negative int and set all the higher bits of v.
        v = v << 8 | std::uint8_t(bytes[at + i]);
    }
    return v;
}

// SHA-256 of the file, in hexadecimal; a BMP's resolution fields are left out.
std::string digestOf(const std::filesystem::path& path)
{
    std::string bytes = testing::readWholeFile(path);
    // A BMP too short to hold both fields is hashed whole, since erase throws when its start lies
    // past the end. The length check in expectPinnedBytes then fails the test with the file's
    // name.
    if (path.extension() == ".bmp" && bytes.size() >= kResolutionAt + kResolutionSize) {
        // The eight bytes are cut out, not zeroed, so the hash runs from byte 37 straight on to
        // byte 46. A plain SHA-256 of a BMP on disk therefore does not match its entry in the
        // table.
        bytes.erase(kResolutionAt, kResolutionSize);
    }
    // The view copies nothing; bytes lives until the hash is done. toHex writes lower-case digits,
    // so the pinned digests must be lower case too.
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The 42 outputs of the full design.
const std::map<std::string, std::string>& pinnedDigests()
{
    // Equal digests under several names are intended: the masks of buttons 2, 6 and 10, for
    // example, have the same bytes outside the resolution fields. The keys also serve as the list
    // of old files that the overwrite test plants.
    static const std::map<std::string, std::string> digests = {
        {"DSC_BG.bmp", "bba7d13697a991663ef7d7dea6411242be69b1813244962f6254935eb8e931fe"},
        {"DSC_SP.bmp", "77490c1a06e3c42821552034d15c4a3ee21fdd9073badd15c3fc959f7bbb18dc"},
        {"GP1.txt", "70a1ab6e239ee70ca9fb6234d84a4966ecdebf57e7e4a155014b47b453c81025"},
        {"GroupList.txt", "8e8b4740c326c141a15d0bd6981087473f8b7ec213bb35fae2ee6107b0cfb6f1"},
        {"btn10plusBG.bmp", "f8a510b4e800a0b282fb76218188f013187afda1fa058ea300ef6b65c3f88cba"},
        {"btn10plusMASK.bmp", "9fcbbe08cdd847b212d63afe349fc00e3654a6528460eb4d73ca59315833a373"},
        {"btn10thumMASK.bmp", "fb43c22d9fc2d7fc59d20367e3ea3328614645c6775c725585edb8db78a593bf"},
        {"btn1plusBG.bmp", "f2cdd6ec51f673ba62fc2738db6977469ce4e9b1ce9d70e3215c2851fe99d9db"},
        {"btn1plusMASK.bmp", "fd8d0fb1cb534aa8fdf08d2c903c36996c6fcd83755fdc66df2e74de9164f571"},
        {"btn1thumMASK.bmp", "42739a9c2d9b488369d9c549b912b3700c57ff0141310f243a9cfb2fa3590cab"},
        {"btn2plusBG.bmp", "9f71a9fa144605322b50c0492bb7aa0172bdd39513491b3ab5ad139bcfacec73"},
        {"btn2plusMASK.bmp", "9fcbbe08cdd847b212d63afe349fc00e3654a6528460eb4d73ca59315833a373"},
        {"btn2thumMASK.bmp", "1f7c41734f974e9cb287e47c61e4df19ad43bd2bb135b920e15ce18fade5ea14"},
        {"btn3plusBG.bmp", "33adbafaf4ab08d62d3bac045c15f804edf2548676e289e88e88d1a6176fdb43"},
        {"btn3plusMASK.bmp", "c5328ba6e721c74dd6a271b1a4ee68bc3453db6ff30c956e5688e771da3aab08"},
        {"btn3thumMASK.bmp", "fb43c22d9fc2d7fc59d20367e3ea3328614645c6775c725585edb8db78a593bf"},
        {"btn4plusBG.bmp", "ed359f1f57658858423e36168de1d85e5532a0d9c55c743afe0a9bbac1492570"},
        {"btn4plusMASK.bmp", "e547a5a03a31be4324cbed436c099c504815a0b2891dcee61350438654750a9a"},
        {"btn4thumMASK.bmp", "b32387554b19ca270898b33e4b79d6c2799f3998272d1df501f5f9d6dd084e6b"},
        {"btn5plusBG.bmp", "a141590265b256b66582dcf1c21eb2211080871ee0f8df47d07f308760313f8b"},
        {"btn5plusMASK.bmp", "fd8d0fb1cb534aa8fdf08d2c903c36996c6fcd83755fdc66df2e74de9164f571"},
        {"btn5thumMASK.bmp", "40946f0d455226cbdd23e47073a39f2495f15b2365cd6ca2f2291de7a6f2ca3d"},
        {"btn6plusBG.bmp", "feabbe17e42a34ea5da14087f2cc870915ef55f8618b20ed5a13a8ca212853f2"},
        {"btn6plusMASK.bmp", "9fcbbe08cdd847b212d63afe349fc00e3654a6528460eb4d73ca59315833a373"},
        {"btn6thumMASK.bmp", "a267c5771f66c90a4a73f9b31db0405dc400069219fc321b68e51880c6b696f3"},
        {"btn7plusBG.bmp", "0e87ea8d872a80c1964d42cf799377129d411732934a01d8b6278b9d9d699276"},
        {"btn7plusMASK.bmp", "c5328ba6e721c74dd6a271b1a4ee68bc3453db6ff30c956e5688e771da3aab08"},
        {"btn7thumMASK.bmp", "b378c30e215eb471af94a5f680e75d8de0c93bdaa7a6e46ea4120ea7ea840bbd"},
        {"btn8plusBG.bmp", "c239a3549959d6affcb63de67a9cdf67c1c439dfcf42e9f9003890889d88bad5"},
        {"btn8plusMASK.bmp", "e547a5a03a31be4324cbed436c099c504815a0b2891dcee61350438654750a9a"},
        {"btn8thumMASK.bmp", "03a7a3d043ea14227e7e395be2b07fe3c97e2a9184e67ab62676d6f0e08d9553"},
        {"btn9plusBG.bmp", "3855c08a6bd38edf7280233b12319631d6a66583e18772656e140c703b4eed6b"},
        {"btn9plusMASK.bmp", "fd8d0fb1cb534aa8fdf08d2c903c36996c6fcd83755fdc66df2e74de9164f571"},
        {"btn9thumMASK.bmp", "1f7c41734f974e9cb287e47c61e4df19ad43bd2bb135b920e15ce18fade5ea14"},
        {"mainplusBG.bmp", "f7e972ce6facb90cd579031463de436274cddf2a2f2e7b3fb83fe9f1e7ae50fb"},
        {"mainplusMASK.bmp", "43374364d4d3f356faa682481774b3fb6bde86febd060f63988a374e5a0e82bc"},
        {"nextplusBG.bmp", "b673e7a426820e480140b5219a11ce30dd504787bd34b4cef439f96b4762371a"},
        {"nextplusMASK.bmp", "7e625ad4130f99d16d96bcec871feb91198abb09e5e2b0d483bace8bfc3bfd15"},
        {"nextthumMASK.bmp", "3d39b4d7b8f446e08ade2b199904dac85b093a91ba483f0106b3d694399733d1"},
        {"prevplusBG.bmp", "0be91de0c0dc3132d13df1ec953ab066a2981a316b0c0baf190cd2526e0f8681"},
        {"prevplusMASK.bmp", "52b2f77e247e28ccf2fdd4f9d04875748006b62c66d76616943289b0bc5a171d"},
        {"prevthumMASK.bmp", "070e44a2a93a04417243b46146e294cbe655a5211c3d6d3f2494b1870f1d90f9"},
    };
    return digests;
}

// Every file of the folder against the pinned digests; the BMPs at 72 pixels per inch across
// and down.
void expectPinnedBytes(const std::filesystem::path& folder)
{
    // A sorted map, because directory_iterator gives the entries in no fixed order.
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        found[name] = digestOf(entry.path());
        if (entry.path().extension() == ".bmp") {
            // Read a second time because digestOf returns only the hash, and that hash says
            // nothing about the resolution.
            const std::string bytes = testing::readWholeFile(entry.path());
            // le32 would read past the end of a shorter file. A failed ASSERT only leaves this
            // function, before the digests are compared, so both tests call it as their last step.
            ASSERT_GE(bytes.size(), kResolutionAt + kResolutionSize) << name;
            // BMP stores pixels per metre: 72 / 0.0254 is 2834.6, rounded to 2835.
            EXPECT_EQ(le32(bytes, kResolutionAt), 2835u) << name;
            EXPECT_EQ(le32(bytes, kResolutionAt + 4), 2835u) << name;
        }
    }
    // Written as rows of the initializer in pinnedDigests, in the same order, so that after an
    // intended change of output the printed table can take the place of the old one.
    std::string table;
    for (const auto& [name, digest] : found) {
        table += "        {\"" + name + "\", \"" + digest + "\"},\n";
    }
    // Comparing whole maps catches a missing file and an extra one as well as a changed digest.
    EXPECT_EQ(found, pinnedDigests()) << "the digests written:\n" << table;
}

// One way of storing the same design in the PSD. The expected output does not depend on it, so a
// variant needs no digests of its own.
struct Variant {
    // Becomes the end of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts there, such as letters and digits.
    const char* name;
    PsdCompression compression;
    int depth;
};

class GeneratedBytes : public ::testing::TestWithParam<Variant> {};

TEST_P(GeneratedBytes, FullDesignWritesThePinnedBytes)
{
    testing::ScratchFolder dir;
    const std::filesystem::path base = dir.path();
    // The compression goes into the fixture, while the depth is set on the finished document; both
    // must be in place before the file is written.
    testing::PsdDocument document = testing::menuDocument(testing::richMenuFixture(GetParam().compression));
    document.depth = GetParam().depth;
    testing::writePsdFile(document, base / "menu.psd");

    const FileSpec design{base / "menu.psd"};
    // The output folder lies beside menu.psd, not around it, because expectPinnedBytes counts
    // every file it finds there as an output.
    const FileSpec folder{base / "out"};
    std::filesystem::create_directories(folder.path);
    MenuDesign record;
    std::string reason;
    // Analysis fills the record that generation then takes, so a refused design has to end the
    // test here.
    ASSERT_TRUE(analyzeDesign(design, record, &reason)) << reason;
    const std::vector<OutputFailure> failures = generateMenuAssets(design, folder, record);
    // front() is evaluated only when the assertion fails, that is, when the vector has at least
    // one element.
    ASSERT_TRUE(failures.empty()) << failures.front().fileName << ": " << failures.front().reason;

    expectPinnedBytes(folder.path);
}

// Outputs of an earlier run, some longer and some shorter than what is written now, are
// written over in place: nothing of them is left.
TEST(GeneratedBytesOverOldOutputs, EveryOutputEndsWithThePinnedBytes)
{
    testing::ScratchFolder dir;
    const std::filesystem::path base = dir.path();
    testing::writePsdFile(testing::menuDocument(testing::richMenuFixture(PsdCompression::Rle)), base / "menu.psd");
    const FileSpec design{base / "menu.psd"};
    const FileSpec folder{base / "out"};
    std::filesystem::create_directories(folder.path);
    // Flipped before each use, so the first name gets the long content, the second the short one
    // and so on: 21 files of each kind.
    bool longer = false;
    for (const auto& [name, digest] : pinnedDigests()) {
        longer = !longer;
        // A long file that is overwritten but not cut to its new length keeps a tail of 'x', and a
        // file that is not written at all keeps its old content; either changes the digest.
        testing::writeWholeFile(folder.path / name, longer ? std::string(1200000, 'x') : std::string("old"));
    }
    MenuDesign record;
    std::string reason;
    ASSERT_TRUE(analyzeDesign(design, record, &reason)) << reason;
    const std::vector<OutputFailure> failures = generateMenuAssets(design, folder, record);
    ASSERT_TRUE(failures.empty()) << failures.front().fileName << ": " << failures.front().reason;
    // The folder is listed again here, so a stray file left beside the outputs fails the test as
    // well.
    expectPinnedBytes(folder.path);
}

// Four compressions at 8 bits and two of them again at 16. The last argument names each instance
// after its Variant: param is GoogleTest's wrapper, and param.param the Variant itself.
INSTANTIATE_TEST_SUITE_P(Channels, GeneratedBytes,
                         ::testing::Values(Variant{"Raw", PsdCompression::Raw, 8},
                                           Variant{"Rle", PsdCompression::Rle, 8},
                                           Variant{"Zip", PsdCompression::Zip, 8},
                                           Variant{"ZipPrediction", PsdCompression::ZipPrediction, 8},
                                           Variant{"Rle16", PsdCompression::Rle, 16},
                                           Variant{"ZipPrediction16", PsdCompression::ZipPrediction, 16}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kestrel
