/*
 * Gives the importer a plain text file and then an empty file spec, and checks that it stays
 * closed, explains why, and answers later calls with false.
 */
#include <gtest/gtest.h>


#include <fstream>

#include "imaging/image_importer.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

TEST(ImageImporter, UnreadableFileIsNotOpenAndEveryOperationIsHarmless)
{
    testing::ScratchFolder dir;
    FileSpec spec;
    ASSERT_TRUE(pathToFileSpec(dir.path().string() + "/notes.txt", spec));
    {
        // The inner scope closes the stream, so the text is on disk before the importer opens the
        // file.
        std::ofstream f(spec.path, std::ios::binary);
        f << "these are not the layers you are looking for\n";
    }
    ImageImporter importer(spec);
    EXPECT_FALSE(importer.isOpen());
    EXPECT_EQ(importer.imageCount(), 0u);
    EXPECT_FALSE(importer.errorMessage().empty());

    // Four distinct values, so that a failed call which clears or partly fills the caller's
    // rectangle is noticed.
    Rect16 bounds{1, 2, 3, 4};
    EXPECT_FALSE(importer.naturalBounds(bounds));
    EXPECT_EQ(bounds, (Rect16{1, 2, 3, 4}));
    EXPECT_FALSE(importer.selectImage(2));
    EXPECT_FALSE(importer.setDestination(nullptr));
    EXPECT_FALSE(importer.draw());
    ImageInfo info;
    EXPECT_FALSE(importer.imageInfo(1, info));
}

TEST(ImageImporter, MissingAndEmptyNamesReportWhy)
{
    std::unique_ptr<ImporterInstance> instance;
    std::string reason;
    EXPECT_FALSE(openImporterForFile(FileSpec{}, instance, &reason));
    EXPECT_EQ(instance, nullptr);
    EXPECT_FALSE(reason.empty());

    ImageImporter importer(FileSpec{});
    EXPECT_FALSE(importer.isOpen());
    EXPECT_FALSE(importer.errorMessage().empty());
}

}  // namespace
}  // namespace kestrel
