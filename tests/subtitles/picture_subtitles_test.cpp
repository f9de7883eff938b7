// Picture subtitles decoded: DVD subpicture units and Blu-ray presentation graphics written
// byte by byte (tests/support/picture_subtitle_files.h), broken in the ways a damaged film
// breaks them; and their pictures brought into a title's frame and the four colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "subtitles/dvd_subpicture.h"
#include "subtitles/pgs.h"
#include "subtitles/picture_fit.h"
#include "tests/support/picture_subtitle_files.h"

namespace kestrel::subtitles {
namespace {

using testing::Bytes;
using testing::DvdUnitSpec;
using testing::IndexedPicture;
using testing::PgsCueSpec;

TrackPacket packet(std::int64_t ms, const Bytes& bytes, std::int64_t durationMs = -1)
{
    return TrackPacket{ms, durationMs, bytes};
}

// 12 x 6: a box of pattern (1) framed by emphasis 1 (2) on background.
IndexedPicture smallBox() { return IndexedPicture::framedBox(12, 6, 1, 0, 2, 1); }

TEST(DvdSubpicture, EverySequenceFieldAndColour)
{
    DvdUnitSpec spec;
    spec.x = 100;
    spec.y = 401;   // an odd first row: the fields swap nothing, rows are rows
    spec.picture = smallBox();
    spec.colours = {0, 5, 9, 14};
    spec.contrast = {0, 15, 12, 7};
    spec.showMs = 2500;
    spec.forced = true;
    const Bytes bytes = testing::dvdSubpictureUnit(spec);
    const SubpictureUnit unit = decodeSubpictureUnit(bytes.data(), bytes.size(), 720, 480);
    ASSERT_TRUE(unit.valid) << unit.problem;
    EXPECT_EQ(unit.left, 100);
    EXPECT_EQ(unit.top, 401);
    EXPECT_EQ(unit.right, 111);
    EXPECT_EQ(unit.bottom, 406);
    EXPECT_EQ(unit.colorIndex, (std::array<int, 4>{0, 5, 9, 14}));
    EXPECT_EQ(unit.contrast, (std::array<int, 4>{0, 15, 12, 7}));
    EXPECT_TRUE(unit.forced);
    EXPECT_EQ(unit.startMs, 0);
    ASSERT_TRUE(unit.stopMs.has_value());
    EXPECT_NEAR(double(*unit.stopMs), 2500, 12);   // in steps of 1024 / 90 ms
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 12; ++x) {
            EXPECT_EQ(unit.at(100 + x, 401 + y), spec.picture.pixels[std::size_t(y * 12 + x)]) << x << "," << y;
        }
    }
    EXPECT_EQ(unit.at(99, 401), -1);
    EXPECT_EQ(unit.at(100, 407), -1);
}

// A wide unit: runs of every length form (1-3, 4-15, 16-63, 64-255, to the end of the line).
TEST(DvdSubpicture, RunsOfEveryLength)
{
    IndexedPicture picture{400, 2, std::vector<std::uint8_t>(800, 0)};
    const int runs[][2] = {{2, 1}, {9, 2}, {40, 3}, {200, 1}, {149, 2}};
    int x = 0;
    for (const auto& run : runs) {
        for (int i = 0; i < run[0]; ++i, ++x) {
            picture.pixels[std::size_t(x)] = std::uint8_t(run[1]);
            picture.pixels[std::size_t(400 + x)] = std::uint8_t(run[1]);
        }
    }
    DvdUnitSpec spec;
    spec.picture = picture;
    const Bytes bytes = testing::dvdSubpictureUnit(spec);
    const SubpictureUnit unit = decodeSubpictureUnit(bytes.data(), bytes.size(), 720, 576);
    ASSERT_TRUE(unit.valid) << unit.problem;
    EXPECT_EQ(unit.pixels, picture.pixels);
}

// A broken unit is refused with a reason, never read past its end.
TEST(DvdSubpicture, BrokenUnitsAreRefusedWithAReason)
{
    DvdUnitSpec spec;
    spec.x = 10;
    spec.y = 20;
    spec.picture = smallBox();
    const Bytes good = testing::dvdSubpictureUnit(spec);
    const std::size_t control = (std::size_t(good[2]) << 8) | good[3];
    const auto changed = [&good](std::size_t at, unsigned value) {
        Bytes b = good;
        b.at(at) = std::uint8_t(value >> 8);
        b.at(at + 1) = std::uint8_t(value);
        return b;
    };
    const auto changedByte = [&good](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b.at(at) = value;
        return b;
    };
    // The commands after the sequence's delay and link: start (1 byte), colours (3),
    // contrasts (3), area (7), then the fields' offsets.
    const std::size_t fields = control + 4 + 1 + 3 + 3 + 7 + 1;
    DvdUnitSpec outside = spec;
    outside.x = 715;
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"no header", Bytes{0x00, 0x10}, "fewer than a unit's header"},
        {"cut short", Bytes(good.begin(), good.end() - 3), "says it holds"},
        {"control outside", changed(2, 0xFF00), "control sequence lies outside"},
        {"an unknown command", changedByte(control + 4, 0x42), "unknown command 66"},
        {"an area outside the frame", testing::dvdSubpictureUnit(outside), "is not inside the 720 x 480 frame"},
        {"pixels outside", changed(fields, 0xFF00), "pixels lie outside"},
        {"pixels that end early", changed(fields, unsigned(good.size() - 1)), "pixels end at row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SubpictureUnit unit = decodeSubpictureUnit(c.bytes.data(), c.bytes.size(), 720, 480);
        EXPECT_FALSE(unit.valid);
        EXPECT_NE(unit.problem.find(c.reason), std::string::npos) << unit.problem;
    }
}

TEST(DvdSubpicture, TheTracksSetup)
{
    const struct {
        const char* text;
        int width;
        int height;
        bool palette;
        std::uint32_t second;
    } cases[] = {
        {"size: 720x576\npalette: 000000, f0f0f0, 101010\n", 720, 576, true, 0xF0F0F0},
        {"# VobSub index file, v7\r\nSIZE: 720X480\r\nPalette: 112233,AABBCC\r\n", 720, 480, true, 0xAABBCC},
        {"size: 0x576\npalette: zz\n", 720, 480, false, 0},
        {"size: 99999x480\n", 720, 480, false, 0},
        {"", 720, 480, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DvdTrackSetup setup = readDvdTrackSetup(c.text);
        EXPECT_EQ(setup.width, c.width);
        EXPECT_EQ(setup.height, c.height);
        EXPECT_EQ(setup.palette, c.palette);
        EXPECT_EQ(setup.colours[1], c.second);
    }
}

// A track: each unit at its packet's time, until its stop, the packet's end or the next unit;
// a unit that shows nothing clears the one before; broken packets are listed with their time.
TEST(DvdSubpicture, ATrackOfUnits)
{
    DvdTrackSetup setup;
    setup.palette = true;
    setup.colours[1] = 0xFFFFFF;
    setup.colours[2] = 0x000000;
    DvdUnitSpec stops;
    stops.x = 50;
    stops.y = 60;
    stops.picture = smallBox();
    stops.showMs = 1000;
    DvdUnitSpec open = stops;
    open.showMs = 0;
    DvdUnitSpec clear = open;
    clear.contrast = {0, 0, 0, 0};
    const std::vector<TrackPacket> packets = {
        packet(1000, testing::dvdSubpictureUnit(stops)),
        packet(3000, testing::dvdSubpictureUnit(open), 1500),   // ends with its packet
        packet(6000, testing::dvdSubpictureUnit(open)),         // ends where the clearing unit comes
        packet(7000, testing::dvdSubpictureUnit(clear)),
        packet(8000, Bytes{1, 2, 3}),
        packet(9000, testing::dvdSubpictureUnit(open)),         // the last: kOpenEndMs
    };
    std::vector<SkippedPicture> skipped;
    const PictureTrack track = readDvdSubtitles(packets, setup, skipped);
    ASSERT_EQ(track.cues.size(), 4u);
    const std::int64_t ends[][2] = {{1000, 2000}, {3000, 4500}, {6000, 7000}, {9000, 9000 + kOpenEndMs}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(track.cues[i].startMs, ends[i][0]);
        EXPECT_NEAR(double(track.cues[i].endMs), double(ends[i][1]), 12);
    }
    // Cut to what shows: the background's ring is transparent.
    const PictureCue& cue = track.cues[0];
    EXPECT_EQ(cue.x, 51);
    EXPECT_EQ(cue.y, 61);
    EXPECT_EQ(cue.width, 10);
    EXPECT_EQ(cue.height, 4);
    EXPECT_EQ(cue.pixels.front(), 0xFF000000u);                    // the outline, palette entry 2
    EXPECT_EQ(cue.pixels[std::size_t(cue.width + 1)], 0xFFFFFFFFu);   // the pattern, entry 1
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].atMs, 8000);
}

// Without a palette the pixel values take the disc's own look.
TEST(DvdSubpicture, WithoutAPaletteTheColoursAreGuessed)
{
    DvdUnitSpec spec;
    spec.picture = smallBox();
    std::vector<SkippedPicture> skipped;
    const PictureTrack track = readDvdSubtitles({packet(0, testing::dvdSubpictureUnit(spec))}, DvdTrackSetup{}, skipped);
    ASSERT_EQ(track.cues.size(), 1u);
    std::set<std::uint32_t> colours(track.cues[0].pixels.begin(), track.cues[0].pixels.end());
    EXPECT_EQ(colours, (std::set<std::uint32_t>{0xFF101010u, 0xFFF0F0F0u}));
}

// Blu-ray colours: 0 transparent, 1 white, 2 black, 3 half-transparent grey (video levels).
std::vector<testing::PgsColour> pgsPalette()
{
    return {{0, 16, 128, 128, 0}, {1, 235, 128, 128, 255}, {2, 16, 128, 128, 255}, {3, 126, 128, 128, 128}};
}

PgsCueSpec pgsCue(std::int64_t start, std::int64_t end, int x, int y, bool forced = false)
{
    PgsCueSpec cue;
    cue.startMs = start;
    cue.endMs = end;
    cue.x = x;
    cue.y = y;
    cue.picture = IndexedPicture::framedBox(300, 70, 3, 0, 2, 1);
    cue.picture.pixels[std::size_t(35 * 300 + 150)] = 3;
    cue.palette = pgsPalette();
    cue.forced = forced;
    return cue;
}

// The segments of each display set in one packet, as Matroska holds them.
std::vector<TrackPacket> displaySets(const std::vector<testing::PgsSegment>& segments)
{
    std::vector<TrackPacket> packets;
    for (const testing::PgsSegment& segment : segments) {
        if (segment.type == 0x16) {
            packets.push_back(packet(segment.ptsMs, {}));
        }
        Bytes& bytes = packets.back().bytes;
        bytes.push_back(segment.type);
        bytes.push_back(std::uint8_t(segment.data.size() >> 8));
        bytes.push_back(std::uint8_t(segment.data.size()));
        bytes.insert(bytes.end(), segment.data.begin(), segment.data.end());
    }
    return packets;
}

// Display sets in packets (as Matroska holds them) and as a .sup stream give the same track.
TEST(Pgs, DisplaySetsAsPacketsAndAsASupStream)
{
    const auto segments = testing::pgsSegments(1920, 1080, {pgsCue(1000, 3000, 810, 950), pgsCue(4000, 6500, 100, 80, true)});
    std::vector<SkippedPicture> skipped;
    const PictureTrack fromPackets = readPgsSubtitles(displaySets(segments), skipped);
    const Bytes sup = testing::supStream(segments);
    const PictureTrack fromSup = readPgsSubtitles(supPackets(sup.data(), sup.size(), skipped), skipped);
    EXPECT_TRUE(skipped.empty()) << skipped.front().why;
    for (const PictureTrack* track : {&fromPackets, &fromSup}) {
        EXPECT_EQ(track->canvasWidth, 1920);
        EXPECT_EQ(track->canvasHeight, 1080);
        ASSERT_EQ(track->cues.size(), 2u);
        const PictureCue& first = track->cues[0];
        EXPECT_EQ(first.startMs, 1000);
        EXPECT_EQ(first.endMs, 3000);
        EXPECT_FALSE(first.forced);
        EXPECT_EQ(first.x, 811);   // the background's ring is cut off
        EXPECT_EQ(first.y, 951);
        EXPECT_EQ(first.width, 298);
        EXPECT_EQ(first.height, 68);
        EXPECT_EQ(first.pixels.front(), 0xFF000000u);                      // black outline
        EXPECT_EQ(first.pixels[std::size_t(10 * 298 + 10)], 0xFFFFFFFFu);   // white fill
        const std::uint32_t grey = first.pixels[std::size_t(34 * 298 + 149)];
        EXPECT_EQ(grey >> 24, 128u);
        EXPECT_NEAR(double((grey >> 8) & 0xFF), 128, 2);
        EXPECT_EQ(track->cues[1].startMs, 4000);
        EXPECT_EQ(track->cues[1].endMs, 6500);
        EXPECT_TRUE(track->cues[1].forced);
    }
}

// An object in fragments, and one shown cropped.
TEST(Pgs, FragmentsAndCropping)
{
    PgsCueSpec cue = pgsCue(0, 1000, 0, 0);
    cue.picture = IndexedPicture::framedBox(1900, 400, 2, 0, 2, 1);   // about 70 kB of lines: two fragments
    for (std::size_t i = 0; i < cue.picture.pixels.size(); i += 7) {
        cue.picture.pixels[i] = cue.picture.pixels[i] == 1 ? 2 : cue.picture.pixels[i];
    }
    auto segments = testing::pgsSegments(1920, 1080, {cue});
    ASSERT_GT(std::count_if(segments.begin(), segments.end(), [](const auto& s) { return s.type == 0x15; }), 1);
    std::vector<SkippedPicture> skipped;
    PictureTrack track = readPgsSubtitles(displaySets(segments), skipped);
    ASSERT_EQ(track.cues.size(), 1u);
    EXPECT_EQ(track.cues[0].width, 1898);
    EXPECT_EQ(track.cues[0].height, 398);

    // Crop the object to its 100 x 50 middle.
    Bytes& pcs = segments.front().data;
    pcs[11 + 3] |= 0x80;
    const Bytes crop = {0x03, 0x20, 0x00, 0xAF, 0x00, 0x64, 0x00, 0x32};   // (800, 175) 100 x 50
    pcs.insert(pcs.end(), crop.begin(), crop.end());
    track = readPgsSubtitles(displaySets(segments), skipped);
    ASSERT_EQ(track.cues.size(), 1u);
    EXPECT_EQ(track.cues[0].width, 100);
    EXPECT_EQ(track.cues[0].height, 50);
    EXPECT_TRUE(skipped.empty());
}

// A broken display set is left out with its time and reason; the others still show.
TEST(Pgs, BrokenDisplaySetsAreLeftOut)
{
    const auto good = testing::pgsSegments(1920, 1080, {pgsCue(1000, 2000, 10, 10), pgsCue(5000, 6000, 10, 10)});
    // Index of the first cue's segments: composition, window, palette, object, end.
    const auto broken = [&good](const std::function<void(std::vector<testing::PgsSegment>&)>& change) {
        std::vector<testing::PgsSegment> segments = good;
        change(segments);
        return segments;
    };
    const struct {
        const char* name;
        std::vector<testing::PgsSegment> segments;
        const char* reason;
    } cases[] = {
        {"a canvas too large", broken([](auto& s) { s[0].data[0] = 0x7F; }), "its picture is"},
        {"a composition cut short", broken([](auto& s) { s[0].data.resize(13); }), "composition is cut short"},
        {"an object larger than it says", broken([](auto& s) {
             const unsigned length = (unsigned(s[3].data[4]) << 16 | unsigned(s[3].data[5]) << 8 | s[3].data[6]) - 8;
             s[3].data[4] = std::uint8_t(length >> 16);
             s[3].data[5] = std::uint8_t(length >> 8);
             s[3].data[6] = std::uint8_t(length);
         }),
         "holds more than it says"},
        {"an object's lines past its width", broken([](auto& s) { s[3].data[8] = 10; }), "longer than its width"},
        {"no palette", broken([](auto& s) { s[2].data[0] = 7; }), "names palette 0"},
        {"a palette cut short", broken([](auto& s) { s[2].data.pop_back(); }), "palette is cut short"},
        {"an unknown segment", broken([](auto& s) { s[1].type = 0x33; }), "unknown type 51"},
        {"no end", broken([](auto& s) { s.erase(s.begin() + 4); }), "has no end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SkippedPicture> skipped;
        const PictureTrack track = readPgsSubtitles(displaySets(c.segments), skipped);
        ASSERT_FALSE(skipped.empty());
        EXPECT_EQ(skipped.front().atMs, 1000);
        EXPECT_NE(skipped.front().why.find(c.reason), std::string::npos) << skipped.front().why;
        ASSERT_FALSE(track.cues.empty());
        EXPECT_EQ(track.cues.back().startMs, 5000);
    }
    // A .sup stream that breaks off is read up to there.
    Bytes sup = testing::supStream(good);
    sup.resize(sup.size() - 20);
    std::vector<SkippedPicture> skipped;
    const std::vector<TrackPacket> packets = supPackets(sup.data(), sup.size(), skipped);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].why.find("cut short"), std::string::npos);
    EXPECT_EQ(readPgsSubtitles(packets, skipped).cues.size(), 2u);
}

// A picture over the four colours: a white box framed in black at (x, y) of its canvas.
PictureCue boxCue(int x, int y, int width, int height, std::uint32_t fill = 0xFFFFFFFF, std::uint32_t frame = 0xFF000000)
{
    PictureCue cue;
    cue.startMs = 0;
    cue.endMs = 1000;
    cue.x = x;
    cue.y = y;
    cue.width = width;
    cue.height = height;
    cue.pixels.assign(std::size_t(width) * std::size_t(height), fill);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            if (std::min(std::min(i, width - 1 - i), std::min(j, height - 1 - j)) < 4) {
                cue.pixels[std::size_t(j * width + i)] = frame;
            }
        }
    }
    return cue;
}

std::set<QRgb> coloursOf(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours;
}

// Where a picture goes in each kind of stream: scaled from its canvas at the canvas's shape,
// into the picture the stream shows, inside the title-safe area, in the four colours.
TEST(PictureFit, IntoEachFrameAndTheSafeArea)
{
    const struct Case {
        const char* name;
        int canvasWidth, canvasHeight;
        double aspect;
        int frameHeight;
        View view;
        PictureCue cue;
        QRect expected;   // columns and rows of the frame (to a pixel or two)
    } cases[] = {
        // A DVD track of a 4:3 film on a 4:3 title: as it is.
        {"DVD 4:3 on 4:3", 720, 480, 4.0 / 3, 480, View::FourThree, boxCue(260, 380, 200, 40), QRect(260, 380, 200, 40)},
        // 1080 rows of a 16:9 film into NTSC 16:9: 4/9 of the rows, 3/8 of the columns; its
        // bottom (row 462) moved up to the safe area's (431).
        {"Blu-ray on 16:9", 1920, 1080, 16.0 / 9, 480, View::Widescreen, boxCue(660, 960, 600, 80),
         QRect(248, 396, 225, 36)},
        // The same in the letterbox stream: a third of the rows, inside rows 96 .. 383.
        {"Blu-ray in letterbox", 1920, 1080, 16.0 / 9, 480, View::Letterbox, boxCue(660, 960, 600, 80),
         QRect(248, 357, 225, 27)},
        // A 16:9 film on a 4:3 PAL title: letterboxed rows 72 .. 503, a box at the top stays.
        {"Blu-ray on PAL 4:3", 1920, 1080, 16.0 / 9, 576, View::FourThree, boxCue(660, 200, 600, 80),
         QRect(248, 152, 225, 32)},
        // Wider than the safe area: made smaller, centred.
        {"too wide", 1920, 1080, 16.0 / 9, 480, View::Widescreen, boxCue(0, 500, 1920, 80), QRect(72, 226, 576, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureFrame frame = pictureFrame(c.frameHeight, c.view);
        const CuePicture picture = fitPictureCue(c.cue, c.canvasWidth, c.canvasHeight, c.aspect, frame);
        ASSERT_FALSE(picture.image.isNull());
        const QRect box(picture.x, picture.y, picture.image.width(), picture.image.height());
        EXPECT_NEAR(box.left(), c.expected.left(), 2);
        EXPECT_NEAR(box.top(), c.expected.top(), 2);
        EXPECT_NEAR(box.width(), c.expected.width(), 2);
        EXPECT_NEAR(box.height(), c.expected.height(), 2);
        const QRect safe = frame.safeArea();
        const double toColumns = double(frame.width) / frame.displayWidth;
        EXPECT_GE(box.left(), int(safe.left() * toColumns) - 1);
        EXPECT_LE(box.right(), int((safe.right() + 1) * toColumns) + 1);
        EXPECT_GE(box.top(), safe.top() - 1);
        EXPECT_LE(box.bottom(), safe.bottom() + 1);
        EXPECT_EQ(box.top() % 2, 0);
        EXPECT_EQ(box.height() % 2, 0);
        for (const QRgb colour : coloursOf(picture.image)) {
            EXPECT_TRUE(colour == 0 || colour == kFillColour || colour == kOutlineColour || colour == kEdgeColour)
                << std::hex << colour;
        }
    }
}

// The picture's own tones over the disc's: a dark blue box framed in light grey becomes dark
// (the outline's colour) framed in light (the fill's); one tone becomes the fill.
TEST(PictureFit, ThePicturesTonesOverTheDisc)
{
    const PictureFrame frame = pictureFrame(480, View::FourThree);
    const auto colourAt = [](const CuePicture& p, int x, int y) { return p.image.pixel(x - p.x, y - p.y); };
    const CuePicture blue = fitPictureCue(boxCue(200, 300, 200, 40, 0xFF000080, 0xFFC0C0C0), 720, 480, 4.0 / 3, frame);
    EXPECT_EQ(colourAt(blue, 300, 320), kOutlineColour);
    EXPECT_EQ(colourAt(blue, 201, 301), kFillColour);
    const CuePicture plain = fitPictureCue(boxCue(200, 300, 200, 40, 0xFF606060, 0xFF606060), 720, 480, 4.0 / 3, frame);
    EXPECT_EQ(coloursOf(plain.image), (std::set<QRgb>{kFillColour}));
    // Half transparent and less shows nothing.
    const CuePicture faint = fitPictureCue(boxCue(200, 300, 200, 40, 0x40FFFFFF, 0x40000000), 720, 480, 4.0 / 3, frame);
    EXPECT_TRUE(faint.image.isNull());
}

}  // namespace
}  // namespace kestrel::subtitles
