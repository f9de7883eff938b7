// A film's sound, subtitles and chapters on the disc, through the real program and tools, and
// the disc read by kestrel-dvdcheck (libdvdread and libdvdnav) and ffmpeg's own subtitle decoder.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/dvd/disc_test_support.h"
#include "tests/support/picture_subtitle_files.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using namespace testing::disc;
using testing::menuFixture;

using DvdStreams = DvdTest;

void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Ten seconds of test pattern with English 5.1 and French stereo sound, English SubRip and
// German ASS subtitles, and chapter marks at 0:04 and 0:07.
fs::path makeFilmOfTwoLanguages(const fs::path& folder)
{
    write(folder / "en.srt", "1\n00:00:01,000 --> 00:00:03,000\nHello, <i>world</i>!\n\n"
                             "2\n00:00:05,000 --> 00:00:07,500\nA second line\nthat breaks in two\n");
    write(folder / "de.ass",
          "[Script Info]\nPlayResX: 384\nPlayResY: 288\n\n[Events]\n"
          "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
          "Dialogue: 0,0:00:01.00,0:00:03.00,Default,,0,0,0,,Hallo {\\i1}Welt{\\i0}\n"
          "Dialogue: 0,0:00:06.00,0:00:08.00,Default,,0,0,0,,{\\an8}Oben\n");
    write(folder / "chapters.txt", ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=4000\n"
                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=4000\nEND=7000\n"
                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=7000\nEND=10000\n");
    const fs::path film = folder / "film.mkv";
    const ProgramRun made = ffmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=320x240:rate=30000/1001:duration=10"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=10"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=660:duration=10"), QStringLiteral("-i"), q(folder / "en.srt"),
         QStringLiteral("-i"), q(folder / "de.ass"), QStringLiteral("-i"), q(folder / "chapters.txt"),
         QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"),
         QStringLiteral("-map"), QStringLiteral("2:a"), QStringLiteral("-map"), QStringLiteral("3:s"),
         QStringLiteral("-map"), QStringLiteral("4:s"), QStringLiteral("-map_chapters"), QStringLiteral("5"),
         QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         QStringLiteral("-ac:a:0"), QStringLiteral("6"), QStringLiteral("-ac:a:1"), QStringLiteral("2"),
         QStringLiteral("-c:s:0"), QStringLiteral("srt"), QStringLiteral("-c:s:1"), QStringLiteral("ass"),
         QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"), QStringLiteral("-metadata:s:a:1"),
         QStringLiteral("language=fre"), QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=eng"),
         QStringLiteral("-metadata:s:s:1"), QStringLiteral("language=ger"), q(film)});
    EXPECT_EQ(made.status, 0) << made.err;
    return film;
}

// The palette of the test's DVD subtitles: black, light, dark, grey, then unused entries.
const std::array<std::uint32_t, 16> kDvdPalette = {0x000000, 0xF0F0F0, 0x101010, 0x808080};

// Six seconds of a 720 x 480 film with a French DVD subtitle track (a VobSub pair muxed into
// Matroska, its palette kept): a 200 x 40 box at (260, 380) from 1 to 3 s, and one at
// (100, 60) from 4 to 5 s that is forced.
fs::path makeFilmWithDvdSubtitles(const fs::path& folder)
{
    using testing::DvdUnitSpec;
    using testing::IndexedPicture;
    const IndexedPicture box = IndexedPicture::framedBox(200, 40, 3, 0, 2, 1);
    std::vector<DvdUnitSpec> units(2);
    units[0] = DvdUnitSpec{1000, 2000, 260, 380, box};
    units[1] = DvdUnitSpec{4000, 1000, 100, 60, box};
    units[1].forced = true;
    testing::writeVobSub(folder / "track.idx", folder / "track.sub", 720, 480, kDvdPalette, "fr", units);
    const fs::path film = folder / "dvdsub.mkv";
    const ProgramRun made = ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc2=size=720x480:rate=30000/1001:duration=6"), QStringLiteral("-i"),
                                    q(folder / "track.idx"), QStringLiteral("-map"), QStringLiteral("0:v"),
                                    QStringLiteral("-map"), QStringLiteral("1:s"), QStringLiteral("-c:v"),
                                    QStringLiteral("mpeg4"), QStringLiteral("-c:s"), QStringLiteral("copy"), q(film)});
    EXPECT_EQ(made.status, 0) << made.err;
    return film;
}

// How many pixels of a frame of the title's video at `seconds` a subtitle stream (by its
// physical id, 0x20 + n) changes, as ffmpeg decodes it over the picture.
int subtitlePixels(const fs::path& vob, int stream, double seconds, const fs::path& scratch)
{
    const QString at = QString::number(seconds, 'f', 2);
    const fs::path plain = scratch / "plain.png";
    const fs::path with = scratch / "with.png";
    EXPECT_EQ(ffmpeg({QStringLiteral("-y"), QStringLiteral("-i"), q(vob), QStringLiteral("-ss"), at,
                      QStringLiteral("-frames:v"), QStringLiteral("1"), q(plain)}).status,
              0);
    const QString overlay = QStringLiteral("[0:v][0:i:0x%1]overlay").arg(0x20 + stream, 0, 16);
    EXPECT_EQ(ffmpeg({QStringLiteral("-y"), QStringLiteral("-i"), q(vob), QStringLiteral("-filter_complex"), overlay,
                      QStringLiteral("-ss"), at, QStringLiteral("-frames:v"), QStringLiteral("1"), q(with)}).status,
              0);
    const QImage a(q(plain));
    const QImage b(q(with));
    if (a.isNull() || a.size() != b.size()) {
        ADD_FAILURE() << "frames not decoded at " << seconds;
        return -1;
    }
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb r = b.pixel(x, y);
            changed += std::abs(qRed(p) - qRed(r)) + std::abs(qGreen(p) - qGreen(r)) + std::abs(qBlue(p) - qBlue(r)) > 60;
        }
    }
    return changed;
}

// Both sound tracks in their languages and channels, the film's two subtitle tracks and an
// external one as subpicture streams with their languages, the film's chapter marks, the
// remote's audio and subtitle keys switching languages, and a cue's picture shown at its time
// and nowhere between cues.
TEST_F(DvdStreams, EverySoundAndSubtitleInItsLanguage)
{
    const fs::path film = makeFilmOfTwoLanguages(path(""));
    write(path("es.srt"), "1\n00:00:02,000 --> 00:00:04,000\nHola\n");
    const fs::path out = path("out");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), design(menuFixture()), q(out),
                                    QStringLiteral("--placeholder-titles"), QStringLiteral("--title=1:1=") + q(film),
                                    QStringLiteral("--subtitles=") + q(film) + QStringLiteral("=") + q(path("es.srt")) +
                                        QStringLiteral(":es")});
    ASSERT_EQ(run.status, 0) << run.err;

    const QJsonObject report = check(out, {QStringLiteral("activate; expect title 1; expect audio en; "
                                                          "audio 2; subtitle 3; activate; expect title 1; "
                                                          "expect audio fr; expect subtitle es; "
                                                          "subtitle 2; activate; expect subtitle de")});
    expectPlaysPass(report);
    const QJsonObject title = report.value(QStringLiteral("titleList")).toArray().first().toObject();
    const QJsonArray audio = title.value(QStringLiteral("audio")).toArray();
    ASSERT_EQ(audio.size(), 2);
    EXPECT_EQ(audio[0].toObject().value(QStringLiteral("format")).toString(), QStringLiteral("AC-3"));
    EXPECT_EQ(audio[0].toObject().value(QStringLiteral("channels")).toInt(), 6);
    EXPECT_EQ(audio[0].toObject().value(QStringLiteral("language")).toString(), QStringLiteral("en"));
    EXPECT_EQ(audio[1].toObject().value(QStringLiteral("channels")).toInt(), 2);
    EXPECT_EQ(audio[1].toObject().value(QStringLiteral("language")).toString(), QStringLiteral("fr"));
    EXPECT_EQ(title.value(QStringLiteral("subtitles")).toArray(),
              (QJsonArray{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es")}));
    const QJsonArray chapters = title.value(QStringLiteral("chapterStartsMs")).toArray();
    ASSERT_EQ(chapters.size(), 3);
    EXPECT_NEAR(chapters[1].toDouble(), 4000, 40);
    EXPECT_NEAR(chapters[2].toDouble(), 7000, 40);

    // The English cue from 1 to 3 s shows at 2 s; nothing of it between 3 and 5 s.
    const fs::path vob = out / "VIDEO_TS/VTS_01_1.VOB";
    EXPECT_GT(subtitlePixels(vob, 0, 2.0, path("")), 200);
    EXPECT_EQ(subtitlePixels(vob, 0, 4.0, path("")), 0);
    // The Spanish file's cue from 2 to 4 s shows at 3 s.
    EXPECT_GT(subtitlePixels(vob, 2, 3.0, path("")), 100);
}

// A film with DVD picture subtitles builds; the track is named in a warning.
TEST_F(DvdStreams, PictureSubtitlesNeverBreakTheBuild)
{
    const fs::path film = makeFilmWithDvdSubtitles(path(""));
    const fs::path out = path("out");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), design(menuFixture()), q(out),
                                    QStringLiteral("--placeholder-titles"), QStringLiteral("--title=1:1=") + q(film)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("subtitle track 1 of " + film.string() + " is DVD picture subtitles"), std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::exists(out / "VIDEO_TS/VTS_01_1.VOB"));
}

// A subtitle file that cannot be read is named with its line; an unknown language is a usage
// error; nothing is written.
TEST_F(DvdStreams, SubtitleFilesThatCannotBeUsed)
{
    const fs::path film = path("film.mp4");
    ASSERT_EQ(makeFilm(film, QStringLiteral("testsrc=size=320x240:rate=30000/1001:duration=2")).status, 0);
    write(path("bad.srt"), "1\n00:00:01,000 --> 00:00:02,000\nfine\n\n2\n00:00:0x,000 --> 00:00:04,000\nbroken\n");
    const QString menu = design(menuFixture());
    struct Case {
        const char* what;
        QString option;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"a broken time", QStringLiteral("--subtitles=") + q(film) + QStringLiteral("=") + q(path("bad.srt")), 2,
         path("bad.srt").string() + ": line 6: \"00:00:0x,000 --> 00:00:04,000\" are not a cue's times"},
        {"no such file", QStringLiteral("--subtitles=") + q(film) + QStringLiteral("=") + q(path("none.srt")), 2,
         path("none.srt").string() + ": no such file"},
        {"an unknown language", QStringLiteral("--subtitles=") + q(film) + QStringLiteral("=") + q(path("bad.srt")) +
                                    QStringLiteral(":xx"),
         64, "'xx' is not a two-letter language code"},
        {"a film no button plays", QStringLiteral("--subtitles=") + q(path("other.mp4")) + QStringLiteral("=") +
                                       q(path("bad.srt")) + QStringLiteral(":en"),
         64, "no --title plays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = kestrel({QStringLiteral("dvd"), menu, q(path("out")), QStringLiteral("--placeholder-titles"),
                                        QStringLiteral("--title=1:1=") + q(film), c.option});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

}  // namespace
}  // namespace kestrel
