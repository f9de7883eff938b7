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

#include "subtitles/subtitle_pictures.h"
#include "subtitles/subtitle_reader.h"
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

// Six seconds of a 720 x 480 film shown at 4:3 with a French DVD subtitle track (a VobSub pair muxed into
// Matroska, its palette kept): a 200 x 40 box at (260, 380) from 1 to 3 s, and one at
// (100, 60) from 4 to 5 s that is forced, and at 5.2 s one that is damaged.
fs::path makeFilmWithDvdSubtitles(const fs::path& folder)
{
    using testing::DvdUnitSpec;
    using testing::IndexedPicture;
    const IndexedPicture box = IndexedPicture::framedBox(200, 40, 3, 0, 2, 1);
    std::vector<DvdUnitSpec> units(3);
    units[0] = DvdUnitSpec{1000, 2000, 260, 380, box};
    units[1] = DvdUnitSpec{4000, 1000, 100, 60, box};
    units[1].forced = true;
    // A damaged one: its area runs past the frame's right edge.
    units[2] = DvdUnitSpec{5200, 500, 600, 60, box};
    testing::writeVobSub(folder / "track.idx", folder / "track.sub", 720, 480, kDvdPalette, "fr", units);
    const fs::path film = folder / "dvdsub.mkv";
    const ProgramRun made = ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc2=size=720x480:rate=30000/1001:duration=6"), QStringLiteral("-i"),
                                    q(folder / "track.idx"), QStringLiteral("-map"), QStringLiteral("0:v"),
                                    QStringLiteral("-map"), QStringLiteral("1:s"), QStringLiteral("-vf"),
                                    QStringLiteral("setsar=8/9"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                                    QStringLiteral("-c:s"), QStringLiteral("copy"), q(film)});
    EXPECT_EQ(made.status, 0) << made.err;
    return film;
}

// Five seconds of a 640 x 360 film (16:9) with a German Blu-ray subtitle track made for its
// 1920 x 1080 original: a 600 x 80 box at (660, 960), near the bottom, from 1 to 3 s.
fs::path makeFilmWithBluraySubtitles(const fs::path& folder)
{
    testing::PgsCueSpec cue;
    cue.startMs = 1000;
    cue.endMs = 3000;
    cue.x = 660;
    cue.y = 960;
    cue.picture = testing::IndexedPicture::framedBox(600, 80, 4, 0, 2, 1);
    cue.palette = {{0, 16, 128, 128, 0}, {1, 235, 128, 128, 255}, {2, 16, 128, 128, 255}};
    const testing::Bytes sup = testing::supStream(testing::pgsSegments(1920, 1080, {cue}));
    std::ofstream(folder / "track.sup", std::ios::binary)
        .write(reinterpret_cast<const char*>(sup.data()), std::streamsize(sup.size()));
    const fs::path film = folder / "pgs.mkv";
    // -copyts: the track's times as they are (ffmpeg would start each input at 0).
    const ProgramRun made = ffmpeg({QStringLiteral("-copyts"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                    QStringLiteral("-i"), QStringLiteral("testsrc2=size=640x360:rate=25:duration=5"),
                                    QStringLiteral("-i"), q(folder / "track.sup"), QStringLiteral("-map"),
                                    QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:s"),
                                    QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:s"),
                                    QStringLiteral("copy"), QStringLiteral("-metadata:s:s:0"),
                                    QStringLiteral("language=ger"), q(film)});
    EXPECT_EQ(made.status, 0) << made.err;
    return film;
}

// A frame of the title's video at `seconds` with a subtitle stream (by its physical id,
// 0x20 + n) decoded by ffmpeg over it, the picture under it painted magenta: every pixel of
// the subtitle is one that is not magenta.
QImage subtitleOverMagenta(const fs::path& vob, int stream, double seconds, const fs::path& scratch)
{
    const fs::path with = scratch / "with.png";
    const QString graph = QStringLiteral("[0:v]format=rgb24,drawbox=x=0:y=0:w=iw:h=ih:color=0xFF00FF:t=fill[base];"
                                         "[base][0:i:0x%1]overlay=format=rgb")
                              .arg(0x20 + stream, 0, 16);
    EXPECT_EQ(ffmpeg({QStringLiteral("-y"), QStringLiteral("-i"), q(vob), QStringLiteral("-filter_complex"), graph,
                      QStringLiteral("-ss"), QString::number(seconds, 'f', 2), QStringLiteral("-frames:v"),
                      QStringLiteral("1"), q(with)})
                  .status,
              0);
    QImage frame(q(with));
    if (frame.isNull()) {
        ADD_FAILURE() << "no frame decoded at " << seconds;
    }
    return frame.convertToFormat(QImage::Format_RGB32);
}

bool magenta(QRgb p) { return qRed(p) > 230 && qGreen(p) < 25 && qBlue(p) > 230; }

// How many pixels of the frame at `seconds` a subtitle stream covers.
int subtitlePixels(const fs::path& vob, int stream, double seconds, const fs::path& scratch)
{
    const QImage frame = subtitleOverMagenta(vob, stream, seconds, scratch);
    int covered = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            covered += magenta(frame.pixel(x, y)) ? 0 : 1;
        }
    }
    return covered;
}

// The box around the pixels a subtitle stream covers in the frame at `seconds` (null when it
// covers none).
QRect subtitleBox(const fs::path& vob, int stream, double seconds, const fs::path& scratch)
{
    const QImage frame = subtitleOverMagenta(vob, stream, seconds, scratch);
    QRect box;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (!magenta(frame.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// The first cue of a SubRip text.
subtitles::Cue firstCue(const std::string& srt)
{
    subtitles::Track track;
    subtitles::ReadError error;
    EXPECT_TRUE(subtitles::readSubtitles(srt, track, error)) << error.text;
    return track.cues.empty() ? subtitles::Cue{} : track.cues.front();
}

// The pixels a subtitle stream shows at `seconds` lie where Kestrel lays the cue's lines out
// in that view's frame (within the outline), and cover their width.
void expectCueWhereItsLinesAre(const fs::path& vob, int stream, double seconds, const subtitles::Cue& cue,
                               subtitles::View view, const fs::path& scratch)
{
    const QRect box = subtitleBox(vob, stream, seconds, scratch);
    ASSERT_FALSE(box.isNull());
    QRect lines;
    for (const subtitles::LaidLine& line : subtitles::layoutCue(cue, subtitles::pictureFrame(480, view))) {
        lines |= line.box;
    }
    const QRect around = lines.adjusted(-6, -6, 6, 6);
    EXPECT_TRUE(around.contains(box)) << "pixels " << box.x() << "," << box.y() << " " << box.width() << "x"
                                      << box.height() << ", lines " << lines.x() << "," << lines.y() << " "
                                      << lines.width() << "x" << lines.height();
    EXPECT_GE(box.width(), lines.width() * 9 / 10);
    EXPECT_NEAR(box.center().y(), lines.center().y(), lines.height() / 4.0);
}

// The mean volume of a video's first sound stream in dB (silence is -91).
double meanVolume(const fs::path& video)
{
    const ProgramRun run = ffmpeg({QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-i"), q(video),
                                   QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-af"),
                                   QStringLiteral("volumedetect"), QStringLiteral("-f"), QStringLiteral("null"),
                                   QStringLiteral("-")});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::size_t at = run.err.find("mean_volume: ");
    return at == std::string::npos ? -1000.0 : std::stod(run.err.substr(at + 13));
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
    // The listing says the same in words.
    const ProgramRun listing = runProgram(QStringLiteral("kestrel-dvdcheck"), {q(out)});
    EXPECT_NE(listing.out.find("sound: AC-3 6 ch 48 kHz en, AC-3 2 ch 48 kHz fr; subtitles: en, de, es"),
              std::string::npos)
        << listing.out;
    const QJsonArray chapters = title.value(QStringLiteral("chapterStartsMs")).toArray();
    ASSERT_EQ(chapters.size(), 3);
    EXPECT_NEAR(chapters[1].toDouble(), 4000, 40);
    EXPECT_NEAR(chapters[2].toDouble(), 7000, 40);

    // The English cue from 1 to 3 s shows at 2 s where its line is laid out; nothing of it
    // between 3 and 5 s.
    const fs::path vob = out / "VIDEO_TS/VTS_01_1.VOB";
    EXPECT_GT(subtitlePixels(vob, 0, 2.0, path("")), 200);
    expectCueWhereItsLinesAre(vob, 0, 2.0, firstCue(readText(path("en.srt"))), subtitles::View::FourThree, path(""));
    EXPECT_EQ(subtitlePixels(vob, 0, 4.0, path("")), 0);
    // The Spanish file's cue from 2 to 4 s shows at 3 s.
    EXPECT_GT(subtitlePixels(vob, 2, 3.0, path("")), 100);
}

// A film's DVD subtitles on the disc: the French stream, its picture shown at its time at its
// place (the film is the title's frame, so the place is the track's), nothing between its
// pictures; a damaged picture is left out with a warning that names the film, track and time.
TEST_F(DvdStreams, DvdPictureSubtitlesOnTheDisc)
{
    const fs::path film = makeFilmWithDvdSubtitles(path(""));
    const fs::path out = path("out");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), design(menuFixture()), q(out),
                                    QStringLiteral("--placeholder-titles"), QStringLiteral("--title=1:1=") + q(film)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("subtitle track 1 of " + film.string() + ": the picture at 0:05.200 is left out: its area "
                           "(columns 600 to 799, rows 60 to 99) is not inside the 720 x 480 frame"),
              std::string::npos)
        << run.err;
    const QJsonObject report = check(out, {});
    const QJsonObject title = report.value(QStringLiteral("titleList")).toArray().first().toObject();
    EXPECT_EQ(title.value(QStringLiteral("subtitles")).toArray(), (QJsonArray{QStringLiteral("fr")}));
    // Two pictures; the second keeps its forced start.
    EXPECT_EQ(title.value(QStringLiteral("subtitlePictures")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("stream"), 0}, {QStringLiteral("pictures"), 2},
                                      {QStringLiteral("forced"), 1}}}));
    const fs::path vob = out / "VIDEO_TS/VTS_01_1.VOB";
    // The unit's 200 x 40 pixels at (260, 380) hold a frame of outline one pixel in.
    const QRect box = subtitleBox(vob, 0, 2.0, path(""));
    EXPECT_EQ(box, QRect(QPoint(261, 381), QPoint(458, 418))) << box.x() << "," << box.y() << " " << box.width() << "x"
                                                              << box.height();
    EXPECT_TRUE(subtitleBox(vob, 0, 3.5, path("")).isNull());
}

// A 16:9 title's text subtitles: the widescreen stream where its lines are laid out over the
// whole width, the letterbox stream where they are laid out inside the letterboxed picture's
// rows (60 to 419), both at the cue's time.
TEST_F(DvdStreams, TextSubtitlesOfA16x9TitleInBothViews)
{
    const std::string srt = "1\n00:00:01,000 --> 00:00:03,000\nA line that a 4:3 set shows\nletterboxed\n";
    write(path("wide.srt"), srt);
    const fs::path film = path("wide.mp4");
    ASSERT_EQ(makeFilm(film, QStringLiteral("testsrc2=size=640x360:rate=30000/1001:duration=4")).status, 0);
    const fs::path out = path("out");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), design(menuFixture()), q(out),
                                    QStringLiteral("--placeholder-titles"), QStringLiteral("--title=1:1=") + q(film),
                                    QStringLiteral("--subtitles=") + q(film) + QStringLiteral("=") + q(path("wide.srt")) +
                                        QStringLiteral(":en")});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path vob = out / "VIDEO_TS/VTS_01_1.VOB";
    const subtitles::Cue cue = firstCue(srt);
    expectCueWhereItsLinesAre(vob, 0, 2.0, cue, subtitles::View::Widescreen, path(""));
    expectCueWhereItsLinesAre(vob, 1, 2.0, cue, subtitles::View::Letterbox, path(""));
    const QRect letterbox = subtitleBox(vob, 1, 2.0, path(""));
    EXPECT_GE(letterbox.top(), 60);
    EXPECT_LE(letterbox.bottom(), 419);
    EXPECT_TRUE(subtitleBox(vob, 1, 3.5, path("")).isNull());
}

// An AC-3 track a disc allows goes on as it is (its rate kept), a mono track of another kind
// is converted at 96 kbit/s.
TEST_F(DvdStreams, AnAc3TrackADiscAllowsIsCopied)
{
    const fs::path film = path("ac3.mkv");
    const ProgramRun made = ffmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=320x240:rate=30000/1001:duration=3"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=3:sample_rate=48000"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=660:duration=3"),
         QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"),
         QStringLiteral("-map"), QStringLiteral("2:a"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
         QStringLiteral("-c:a:0"), QStringLiteral("ac3"), QStringLiteral("-ac:a:0"), QStringLiteral("2"),
         QStringLiteral("-b:a:0"), QStringLiteral("384k"), QStringLiteral("-c:a:1"), QStringLiteral("aac"),
         QStringLiteral("-ac:a:1"), QStringLiteral("1"), q(film)});
    ASSERT_EQ(made.status, 0) << made.err;
    const fs::path out = path("out");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), design(menuFixture()), q(out),
                                    QStringLiteral("--placeholder-titles"), QStringLiteral("--title=1:1=") + q(film)});
    ASSERT_EQ(run.status, 0) << run.err;
    const ProgramRun probe = runProgram(
        QStringLiteral("/usr/bin/ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a"),
         QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,channels,sample_rate,bit_rate"),
         QStringLiteral("-of"), QStringLiteral("csv=p=0"), q(out / "VIDEO_TS/VTS_01_1.VOB")});
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.out, "ac3,48000,2,384000\nac3,48000,1,96000\n");
}

// A track the film marks as forced: the title starts with subtitles off and that stream
// chosen, and every picture of it is forced, so it shows; the other track's do not.
TEST_F(DvdStreams, AForcedTrackShowsWithSubtitlesOff)
{
    write(path("en.srt"), "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n2\n00:00:02,500 --> 00:00:03,000\nAgain\n");
    write(path("fr.srt"), "1\n00:00:01,000 --> 00:00:02,000\nPanneau\n");
    const fs::path film = path("forced.mkv");
    const ProgramRun made = ffmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=320x240:rate=30000/1001:duration=4"), QStringLiteral("-i"), q(path("en.srt")),
         QStringLiteral("-i"), q(path("fr.srt")), QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
         QStringLiteral("1:s"), QStringLiteral("-map"), QStringLiteral("2:s"), QStringLiteral("-c:v"),
         QStringLiteral("mpeg4"), QStringLiteral("-c:s"), QStringLiteral("srt"), QStringLiteral("-metadata:s:s:0"),
         QStringLiteral("language=eng"), QStringLiteral("-metadata:s:s:1"), QStringLiteral("language=fre"),
         QStringLiteral("-disposition:s:1"), QStringLiteral("forced"), q(film)});
    ASSERT_EQ(made.status, 0) << made.err;
    const fs::path out = path("out");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), design(menuFixture()), q(out),
                                    QStringLiteral("--placeholder-titles"), QStringLiteral("--title=1:1=") + q(film)});
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject report = check(out, {QStringLiteral("activate; expect title 1; expect forced fr")});
    expectPlaysPass(report);
    const QJsonObject title = report.value(QStringLiteral("titleList")).toArray().first().toObject();
    EXPECT_EQ(title.value(QStringLiteral("subtitlePictures")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("stream"), 0}, {QStringLiteral("pictures"), 2},
                                      {QStringLiteral("forced"), 0}},
                          QJsonObject{{QStringLiteral("stream"), 1}, {QStringLiteral("pictures"), 1},
                                      {QStringLiteral("forced"), 1}}}));
}

// A film's Blu-ray subtitles on a 16:9 title: scaled from 1080 rows to the disc's 480 keeping
// their shape, moved up into the title-safe area, in the widescreen stream and in the letterbox
// stream (inside the letterboxed picture's rows), shown at their time.
TEST_F(DvdStreams, BlurayPictureSubtitlesInBothViewsOfA16x9Title)
{
    const fs::path film = makeFilmWithBluraySubtitles(path(""));
    const fs::path out = path("out");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), design(menuFixture()), q(out),
                                    QStringLiteral("--placeholder-titles"), QStringLiteral("--title=1:1=") + q(film)});
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject report = check(out, {});
    const QJsonObject title = report.value(QStringLiteral("titleList")).toArray().first().toObject();
    EXPECT_EQ(title.value(QStringLiteral("subtitles")).toArray(), (QJsonArray{QStringLiteral("de")}));
    const fs::path vob = out / "VIDEO_TS/VTS_01_1.VOB";
    const struct {
        const char* view;
        int stream;
        QRect safe;       // the title-safe area in the frame's columns and rows
        double scale;     // rows of the frame per row of the track
    } views[] = {
        {"widescreen", 0, QRect(QPoint(72, 48), QPoint(647, 431)), 480.0 / 1080},
        {"letterbox", 1, QRect(QPoint(72, 96), QPoint(647, 383)), 360.0 / 1080},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        const QRect box = subtitleBox(vob, v.stream, 2.0, path(""));
        ASSERT_FALSE(box.isNull());
        EXPECT_TRUE(v.safe.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        // 600 columns of 1920 are 225 of the disc's 720 in either view; 80 rows keep their
        // shape; the box sat below the safe area and is moved up to its edge, centred as it was.
        EXPECT_NEAR(box.width(), 225, 3);
        EXPECT_NEAR(box.height(), 80 * v.scale, 3);
        EXPECT_NEAR(box.center().x(), 360, 2);
        EXPECT_NEAR(box.bottom(), v.safe.bottom(), 2);
        EXPECT_TRUE(subtitleBox(vob, v.stream, 4.0, path("")).isNull());
    }
}

// With --kit-only the films are not read: the kit's build.sh still makes the disc with the
// --subtitles files (their pictures are drawn into the kit) and the film's first sound track,
// and a warning says what is left out.
TEST_F(DvdStreams, AKitWithoutProbingKeepsSubtitleFilesAndSound)
{
    const fs::path film = makeFilmOfTwoLanguages(path(""));
    write(path("es.srt"), "1\n00:00:02,000 --> 00:00:04,000\nHola\n");
    const fs::path out = path("out");
    const ProgramRun kit = kestrel({QStringLiteral("dvd"), QStringLiteral("--kit-only"), design(menuFixture()), q(out),
                                    QStringLiteral("--placeholder-titles"), QStringLiteral("--title=1:1=") + q(film),
                                    QStringLiteral("--subtitles=") + q(film) + QStringLiteral("=") + q(path("es.srt")) +
                                        QStringLiteral(":es")});
    ASSERT_EQ(kit.status, 0) << kit.err;
    EXPECT_NE(kit.err.find("with --kit-only " + film.string() +
                           " is not read, so build.sh gives its title the film's first sound track as stereo AC-3; "
                           "its other sound tracks, its own subtitles and its chapter marks are left out"),
              std::string::npos)
        << kit.err;
    const ProgramRun build = runProgram(QStringLiteral("/bin/sh"), {q(out / "kit/build.sh")});
    ASSERT_EQ(build.status, 0) << build.err;
    const QJsonObject report = check(out, {});
    const QJsonObject title = report.value(QStringLiteral("titleList")).toArray().first().toObject();
    EXPECT_EQ(title.value(QStringLiteral("subtitles")).toArray(), (QJsonArray{QStringLiteral("es")}));
    const QJsonArray audio = title.value(QStringLiteral("audio")).toArray();
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0].toObject().value(QStringLiteral("channels")).toInt(), 2);
    const fs::path vob = out / "VIDEO_TS/VTS_01_1.VOB";
    EXPECT_GT(subtitlePixels(vob, 0, 3.0, path("")), 100);
    // The sound is the film's (a tone), not silence.
    EXPECT_GT(meanVolume(vob), -40.0);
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
