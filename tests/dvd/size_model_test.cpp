#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <filesystem>

#include "dvd/disc_kit.h"
#include "dvd/size_model.h"

namespace kestrel::dvd {
namespace {

TEST(SizeModel, Media)
{
    // Suffixes are case-sensitive, decimal for GB and binary for GiB: 1.5MiB is 1.5 * 1048576 =
    // 1572864. Without a suffix the number counts bytes and its fraction is dropped, so 4.7 gives
    // 4. Zero and overflow are refused.
    const struct {
        const char* value;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"dvd5", 4700372992ULL},  {"dvd9", 8543666176ULL},  {"4700372992", 4700372992ULL},
        {"700MB", 700000000ULL},  {"4.7GB", 4700000000ULL}, {"60MB", 60000000ULL},
        {"4GiB", 4294967296ULL},  {"1.5MiB", 1572864ULL},   {"100KB", 100000ULL},
        {"dvd", std::nullopt},    {"4.7", 4ULL},            {"4.7.1GB", std::nullopt},
        {"GB", std::nullopt},     {"-5GB", std::nullopt},   {"5 GB", std::nullopt},
        {"5gb", std::nullopt},    {"", std::nullopt},       {"0", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string error;
        const std::optional<Medium> medium = parseMedium(c.value, error);
        // The explicit optional gives both branches a common type; bytes is read only after a
        // successful parse.
        EXPECT_EQ(medium ? std::optional<std::uint64_t>(medium->bytes) : std::nullopt, c.bytes);
        // A message has to appear exactly when the value is refused.
        EXPECT_EQ(error.empty(), c.bytes.has_value()) << error;
    }
    EXPECT_EQ(mediumWords(dvd5()), "DVD-5 (4.70 GB)");
    std::string error;
    // Dereferenced unchecked, because the table above already expects 60MB to parse.
    EXPECT_EQ(mediumWords(*parseMedium("60MB", error)), "the 60.0 MB medium");
}

TitleNeed film(double minutes, int audioKbps = kStereoKbps) { return TitleNeed{minutes * 60, true, 0, audioKbps}; }
TitleNeed asIs(std::uint64_t bytes) { return TitleNeed{600, false, bytes, 0}; }

// One video rate fills the medium: it grows as the films get shorter, up to the cap, and a
// disc that would need less than the floor is refused with what fits instead.
TEST(SizeModel, TheVideoRateFillsTheMedium)
{
    const Medium dvd9{kDvd9Bytes, "DVD-9"};
    std::string error;
    const Medium small = *parseMedium("60MB", error);
    const struct {
        const char* name;
        std::vector<TitleNeed> titles;
        int pages;
        Medium medium;
        RateChoice::Outcome outcome;
        // Inclusive bounds; equal ones demand an exact rate, and refused rows expect 0. For 100
        // minutes on DVD-5, 4700372992 * 8 / 6000 s is about 6267 kbit/s for everything, so 5600
        // to 5900 leaves room for sound, menu and margin.
        int leastKbps;
        int mostKbps;
    } cases[] = {
        {"100 minutes on DVD-5", {film(100)}, 2, dvd5(), RateChoice::Outcome::Fits, 5600, 5900},
        {"20 minutes: the cap", {film(20)}, 1, dvd5(), RateChoice::Outcome::Fits, kVideoCapKbps, kVideoCapKbps},
        {"four films of 40 minutes", {film(40), film(40), film(40), film(40)}, 3, dvd5(), RateChoice::Outcome::LowRate, 3400, 3499},
        {"two and a half hours on DVD-5", {film(150)}, 1, dvd5(), RateChoice::Outcome::Fits, 3700, 3800},
        {"two and a half hours on DVD-9", {film(150)}, 1, dvd9, RateChoice::Outcome::Fits, 6900, 7300},
        {"five hours on DVD-5", {film(300)}, 1, dvd5(), RateChoice::Outcome::TooLong, 0, 0},
        {"a film and a file used as it is of 3 GB", {film(60), asIs(3000000000ULL)}, 1, dvd5(), RateChoice::Outcome::LowRate, 3100, 3200},
        {"files used as they are larger than the disc", {asIs(3000000000ULL), asIs(2000000000ULL)}, 1, dvd5(),
         RateChoice::Outcome::TooLarge, 0, 0},
        {"three minutes on 60 MB", {film(3)}, 1, small, RateChoice::Outcome::LowRate, 2000, 2400},
        {"a 5.1 track: the cap leaves room for it", {film(10, 448 + 192)}, 1, dvd5(), RateChoice::Outcome::Fits, kVideoCapKbps, kVideoCapKbps},
        {"eight loud tracks: the video keeps under the streams' limit",
         {film(10, 8 * 448)}, 1, dvd5(), RateChoice::Outcome::Fits, kStreamsKbps - 8 * 448, kStreamsKbps - 8 * 448},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RateChoice choice = chooseVideoRate(c.titles, std::uint64_t(c.pages) * kMenuPageBytes, c.medium);
        EXPECT_EQ(choice.outcome, c.outcome);
        EXPECT_GE(choice.videoKbps, c.leastKbps);
        EXPECT_LE(choice.videoKbps, c.mostKbps);
        if (c.outcome == RateChoice::Outcome::Fits || c.outcome == RateChoice::Outcome::LowRate) {
            // Planned within the medium, with the margin left free, and filling it unless the
            // rate is capped.
            EXPECT_LE(double(choice.bytes), double(c.medium.bytes) * (1 - kMarginShare) + 1);
            // A rate equal to the needed one was not capped, so the plan must use over 99.9
            // percent of what the margin leaves. A capped film may leave the disc partly empty.
            if (choice.videoKbps == choice.neededKbps) {
                EXPECT_GT(double(choice.bytes), double(c.medium.bytes) * (1 - kMarginShare) * 0.999);
            }
        }
    }

    // Refused: the rate it would need, and how long a disc holds at the floor.
    const RateChoice tooLong = chooseVideoRate({film(300)}, kMenuPageBytes, dvd5());
    // Five hours are 18000 s, so the whole disc yields about 2089 kbit/s before sound and margin
    // are taken off.
    EXPECT_GT(tooLong.neededKbps, 1500);
    EXPECT_LT(tooLong.neededKbps, kFloorKbps);
    EXPECT_GT(tooLong.secondsAtFloor, 4 * 3600.0);
    EXPECT_LT(tooLong.secondsAtFloor, 4.6 * 3600.0);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the minutes open.
    EXPECT_EQ(lengthWords(tooLong.secondsAtFloor).rfind("4 h ", 0), 0u) << lengthWords(tooLong.secondsAtFloor);
}

// A converted title against what a player reads: its average, and the packets that ffmpeg's
// DVD muxer says would come too late.
TEST(SizeModel, WhatAPlayerReads)
{
    const std::string late = "[dvd @ 0x55] buffer underflow st=0 bufi=67551 size=68437\n";
    const struct {
        const char* name;
        std::uint64_t bytes;
        double seconds;
        std::string log;
        int averageKbps;
        int latePackets;
        std::string problem;   // the start of what is said after the title's words; "" readable
    } cases[] = {
        {"a film at its planned rate", 130000000, 240, "frame= 7192 q=4.0 ... muxing overhead: 2.2%\n", 4333, 0, ""},
        {"at the cap with eight loud tracks", 74000000, 60, "", 9867, 0, ""},
        {"just what a player reads", 1260000, 1, "", kMuxRateKbps, 0, ""},
        {"above it on average", 38700000, 30, late + late, 10320, 2,
         " came out at 10.3 Mbit/s on average, more than the 10.08 Mbit/s a DVD player reads: its picture holds "},
        {"late at its hardest moments", 6160384, 5, late, 9857, 1,
         " needs more than the 10.08 Mbit/s a DVD player reads at its hardest moments (1 packet would come too late): "},
        {"no length read", 1000, 0, late + late + late, 0, 3, " needs more than the 10.08 Mbit/s a DVD player reads at its "
                                                              "hardest moments (3 packets would come too late): "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TitleRate rate = titleRate(c.bytes, c.seconds, c.log);
        EXPECT_EQ(rate.averageKbps, c.averageKbps);
        EXPECT_EQ(rate.latePackets, c.latePackets);
        EXPECT_EQ(rate.readable(), c.problem.empty());
        const std::string problem = titleRateProblem(rate, "title 1 (page 1, button 1): /films/rain.mkv");
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_EQ(problem.rfind("title 1 (page 1, button 1): /films/rain.mkv" + c.problem, 0), 0u) << problem;
            EXPECT_NE(problem.find("Take the noise out first (ffmpeg's hqdn3d filter, for one) and build again"),
                      std::string::npos);
        }
    }
}

// After the build, the disc's folder and its image must each fit the medium; the image is
// checked on its own (its file system can make it the one that does not).
TEST(SizeModel, TheFinishedDiscAgainstItsMedium)
{
    std::string error;
    const Medium small = *parseMedium("60MB", error);
    const struct {
        const char* name;
        std::uint64_t disc;
        std::uint64_t image;
        Medium medium;
        std::string problem;
    } cases[] = {
        {"both fit", 58000000, 58931840, small, ""},
        {"no image", 59000000, 0, small, ""},
        {"exactly the medium", 60000000, 60000000, small, ""},
        {"the image one byte over", 59068160, 60000001, small,
         "the image came out at 60.0 MB, more than the 60.0 MB medium holds: give a larger --medium, or fewer or "
         "shorter films"},
        {"the disc over, said first", 61000000, 61931840, small,
         "the disc came out at 61.0 MB, more than the 60.0 MB medium holds: give a larger --medium, or fewer or "
         "shorter films"},
        {"a DVD-5", 4700000000ULL, 4700931840ULL, dvd5(),
         "the image came out at 4.70 GB, more than DVD-5 (4.70 GB) holds: give a larger --medium, or fewer or shorter "
         "films"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mediumProblem(c.disc, c.image, c.medium), c.problem);
    }
}

// The plan's figures for the fixed parts against what bench/dvd/fit.sh and
// bench/dvd/menu_music.sh measured on the disc (the largest of each): never less, and for a
// page with sound, whose size the plan cannot see, with room to spare.
TEST(SizeModel, TheFixedPartsCoverWhatWasMeasured)
{
    const struct {
        const char* name;
        std::uint64_t planned;
        std::uint64_t measured;
        double headroom;
    } cases[] = {
        {"a silent page of a busy picture (PAL 16:9)", menuPageBytes(0), 483328, 1.0},
        {"a busy page with 10 s of sound", menuPageBytes(10), 3211264, 1.05},
        {"a busy page with a minute of sound", menuPageBytes(60), 17248256, 1.05},
        {"a busy page with two minutes of sound", menuPageBytes(120), 34220032, 1.05},
        {"a placeholder at the DVD target's rates", kPlaceholderBytes, 293000, 1.0},
        {"the structures of a page and four titles of 126 s", structureBytes(4, 126), 931840 + 49152, 1.0},
        {"the structures of a page and four titles of 1,206 s", structureBytes(4, 1206), 931840 + 69632, 1.0},
        {"the structures of eight pages and 32 titles", structureBytes(32, 64), 931840 + 73728, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(double(c.planned), double(c.measured) * c.headroom);
    }
}

TEST(SizeModel, Words)
{
    EXPECT_EQ(sizeWords(4412345678ULL), "4.41 GB");
    EXPECT_EQ(sizeWords(37512345ULL), "37.5 MB");
    EXPECT_EQ(sizeWords(812000ULL), "812 KB");
    EXPECT_EQ(sizeWords(95), "95 bytes");
    EXPECT_EQ(rateWords(4100), "4.1 Mbit/s");
    EXPECT_EQ(rateWords(192), "192 kbit/s");
    // 7800 s is 2 * 3600 + 600; below one hour the hour part is left out.
    EXPECT_EQ(lengthWords(7800), "2 h 10 min");
    EXPECT_EQ(lengthWords(2820), "47 min");
    EXPECT_EQ(lengthWords(30), "less than a minute");
}

// The space a build asks for before it converts: each title's size (the plan's, or the DVD
// target's rates) counted once in the kit when it is converted and once more in the disc
// beside it, a film used as it is only in the disc, the pages' kit, and the image once more
// on the disk that holds it; a kit alone needs the pages' kit only.
TEST(SpaceNeeded, TitlesPagesAndTheImageOnEachDisk)
{
    const std::filesystem::path here = std::filesystem::temp_directory_path();
    const auto plan = [](std::vector<DiscTitle> titles) {
        DiscPlan p;
        p.pages.resize(2);
        p.pages[1].sound.seconds = 30;
        p.titles = std::move(titles);
        return p;
    };
    const auto film = [](bool asIs, std::uint64_t planned, double seconds) {
        DiscTitle t;
        t.placeholder = false;
        t.asIs = asIs;
        t.plannedBytes = planned;
        t.media.duration = seconds;
        return t;
    };
    const std::uint64_t pages = 2 * kPageKitBytes;
    const std::uint64_t menus = menuPageBytes(0) + menuPageBytes(30);
    const std::uint64_t minute = streamBytes(60, kTargetVideoKbps, kTargetAudioKbps);
    const std::uint64_t placeholder = streamBytes(kPlaceholderSeconds, kTargetVideoKbps, kTargetAudioKbps);
    const std::uint64_t mb50 = 50'000'000;
    const std::uint64_t structures = structureBytes(1, 60);
    const std::uint64_t placeholderStructures = structureBytes(1, kPlaceholderSeconds);
    const struct {
        const char* name;
        std::vector<DiscTitle> titles;
        std::string iso;   // "" none, "here" beside OUTDIR, "elsewhere" on another file system
        bool kitOnly;
        std::uint64_t outdir;
        std::uint64_t image;
    } cases[] = {
        {"a film converted, no size planned", {film(false, 0, 60)}, "", false, pages + 2 * menus + structures + 2 * minute, 0},
        {"a film converted to its planned size", {film(false, mb50, 60)}, "", false,
         pages + 2 * menus + structures + 2 * mb50, 0},
        {"a film used as it is", {film(true, mb50, 60)}, "", false, pages + 2 * menus + structures + mb50, 0},
        {"a placeholder", {DiscTitle{}}, "", false, pages + 2 * menus + placeholderStructures + 2 * placeholder, 0},
        {"the image beside OUTDIR", {film(false, mb50, 60)}, "here", false,
         pages + 3 * menus + 2 * structures + 3 * mb50, 0},
        {"the image on another disk", {film(false, mb50, 60)}, "elsewhere", false,
         pages + 2 * menus + structures + 2 * mb50, menus + structures + mb50},
        {"a kit alone", {film(false, mb50, 60)}, "here", true, pages, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiscPlaces places;
        places.out = here / "out";
        if (c.iso == "here") {
            places.iso = here / "disc.iso";
        } else if (c.iso == "elsewhere") {
            places.iso = "/proc/disc.iso";   // another file system than the temporary folder's
        }
        const SpaceNeed need = spaceNeeded(plan(c.titles), places, c.kitOnly);
        EXPECT_EQ(need.outdir, c.outdir);
        EXPECT_EQ(need.image, c.image);
    }
}

}  // namespace
}  // namespace kestrel::dvd
