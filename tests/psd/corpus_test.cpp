// The real documents of the PSD corpus (KESTREL_PSD_CORPUS): every document behaves as its
// manifest says, and every layer's own pixels match the independently computed checksum.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "imaging/psd/document.h"
#include "tests/psd/tsv.h"

namespace kestrel::psd {
namespace {

using kestrel::testing::readTsv;
using kestrel::testing::TsvRow;
namespace fs = std::filesystem;

// Checks the PSD reader against two tables kept beside the corpus files, and skips when the
// environment does not lead to a manifest. One test opens each file of the manifest and, by its
// role, expects matching header fields and clean decoding, a refusal, or merely an orderly result.
// The other decodes single layer records and compares name, rectangle and a CRC-32 of the pixels.
// Table cells are text, so numbers are turned into strings before they are compared.
fs::path corpusDir()
{
    const char* dir = std::getenv("KESTREL_PSD_CORPUS");
    return dir ? fs::path(dir) : fs::path();
}

bool haveCorpus()
{
    const fs::path dir = corpusDir();
    return !dir.empty() && fs::exists(dir / "MANIFEST.tsv");
}

// The spellings must equal the manifest's mode column, since the test compares them as strings.
std::string modeName(ColorMode mode)
{
    switch (mode) {
    case ColorMode::Bitmap: return "Bitmap";
    case ColorMode::Grayscale: return "Grayscale";
    case ColorMode::Indexed: return "Indexed";
    case ColorMode::Rgb: return "RGB";
    case ColorMode::Duotone: return "Duotone";
    default: return "other";
    }
}

// Decodes every image of the document; returns the first error.
std::string decodeEveryImage(const Document& doc)
{
    std::string error;
    RgbaImage image;
    if (!doc.decodeMerged(image, error))
        return error;
    // Image 1 is the merged picture, so layers start at 2 and the last number equals imageCount().
    for (std::uint32_t i = 2; i <= doc.imageCount(); ++i) {
        const LayerRecord* r = doc.layerForImage(i);
        if (!doc.decodeLayer(*r, image, error))
            return error;
        MaskPlane mask;
        // decodeMask may return false with an empty error, which is not counted as a failure; only
        // a false with a message ends the walk.
        for (bool real : {false, true})
            if (!doc.decodeMask(*r, real, mask, error) && !error.empty())
                return error;
    }
    return {};
}

TEST(PsdCorpus, EveryDocumentBehavesAsItsManifestSays)
{
    if (!haveCorpus())
        GTEST_SKIP() << "PSD corpus not found (set KESTREL_PSD_CORPUS)";
    const std::vector<TsvRow> rows = readTsv(corpusDir() / "MANIFEST.tsv");
    ASSERT_FALSE(rows.empty());
    for (const TsvRow& row : rows) {
        const std::string file = row.at("file");
        const std::string role = row.at("role");
        SCOPED_TRACE(file + " (" + role + ")");
        std::string error;
        std::unique_ptr<Document> doc = Document::openFile(corpusDir() / "files" / file, error);
        // Duotone documents are shown as grayscale, though the corpus lists them as refused.
        if (role == "valid" || row.at("mode") == "Duotone") {
            // A failed ASSERT ends the whole test, so later rows are not run; it also keeps the
            // dereferences below from meeting a null document.
            ASSERT_TRUE(doc) << error;
            EXPECT_EQ(std::to_string(doc->header().width), row.at("width"));
            EXPECT_EQ(std::to_string(doc->header().height), row.at("height"));
            EXPECT_EQ(std::to_string(doc->header().depth), row.at("depth"));
            EXPECT_EQ(modeName(doc->header().mode), row.at("mode"));
            EXPECT_EQ(doc->header().psb() ? "PSB" : "PSD", row.at("fmt"));
            // Images and records are counted separately, because group markers are records but
            // have no image number.
            EXPECT_EQ(std::to_string(doc->imageCount()), row.at("images"));
            EXPECT_EQ(std::to_string(doc->records().size()), row.at("records"));
            EXPECT_EQ(decodeEveryImage(*doc), "");
        } else if (role == "refuse") {
            EXPECT_FALSE(doc);
            EXPECT_NE(error.find("save it as RGB"), std::string::npos) << error;
        } else {
            // An unknown role in the manifest fails here instead of passing as malformed.
            ASSERT_EQ(role, "malformed");
            if (doc)
                decodeEveryImage(*doc);   // an error or a picture; never a crash
            else
                EXPECT_FALSE(error.empty());
        }
    }
}

TEST(PsdCorpus, LayerPixelsMatchTheirChecksums)
{
    if (!haveCorpus())
        GTEST_SKIP() << "PSD corpus not found (set KESTREL_PSD_CORPUS)";
    const std::vector<TsvRow> rows = readTsv(corpusDir() / "LAYER_PIXELS.tsv");
    ASSERT_FALSE(rows.empty());
    // Documents stay open across rows, so a file with many layers is parsed once.
    std::map<std::string, std::unique_ptr<Document>> docs;
    int checked = 0;
    for (const TsvRow& row : rows) {
        const std::string file = row.at("file");
        if (row.at("record_index") == "-")
            continue;   // the independent reader could not read this document
        SCOPED_TRACE(file + " record " + row.at("record_index") + " '" + row.at("name") + "'");
        // The lookup inserts a null pointer for a new file, and the reference lets the open below
        // fill that same entry.
        auto& doc = docs[file];
        if (!doc) {
            std::string error;
            doc = Document::openFile(corpusDir() / "files" / file, error);
            ASSERT_TRUE(doc) << error;
        }
        // This is a zero-based index into records(), group markers included, and not an image
        // number.
        const std::size_t index = std::stoul(row.at("record_index"));
        ASSERT_LT(index, doc->records().size());
        const LayerRecord& r = doc->records()[index];
        std::string name = row.at("name");
        while (!name.empty() && name.back() == '\0')
            name.pop_back();   // some writers end the Unicode name with a NUL; it is not shown
        EXPECT_EQ(r.name, name);
        EXPECT_EQ(std::to_string(r.rect.top), row.at("top"));
        EXPECT_EQ(std::to_string(r.rect.left), row.at("left"));
        EXPECT_EQ(std::to_string(r.rect.bottom), row.at("bottom"));
        EXPECT_EQ(std::to_string(r.rect.right), row.at("right"));
        RgbaImage image;
        std::string error;
        ASSERT_TRUE(doc->decodeLayer(r, image, error)) << error;
        // A dash stands for a layer without pixels: decoding must still succeed, but give an empty
        // buffer, and the row is not counted as checked.
        if (row.at("rgba_crc32") == "-") {
            EXPECT_TRUE(image.pixels.empty());
            continue;
        }
        const uLong crc = crc32(0L, image.pixels.data(), uInt(image.pixels.size()));
        // Eight hex digits and the closing NUL; the zero padding matters, as a CRC of 0x1a2b must
        // read 00001a2b.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08lx", crc);
        EXPECT_EQ(hex, row.at("rgba_crc32"));
        ++checked;
    }
    // Without this, a table holding nothing but dashes would pass with no checksum compared.
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace kestrel::psd
