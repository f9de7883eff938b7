// A disc sized to its medium, through the real program and tools: the films' rate chosen to
// fill it, a disc that cannot fit refused before anything is converted, the plan of a long film
// in seconds, and a disc that came out too large failed like any build.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <string>

#include "core/media.h"
#include "tests/dvd/disc_test_support.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using namespace testing::disc;
using testing::menuFixture;

using DvdFitting = DvdTest;

const QString kPlaceholders = QStringLiteral("--placeholder-titles");

QJsonObject json(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

// Three minutes of moving test pattern on a medium of 60 MB: the disc fills most of it and
// never more; what does not fit 30 MB is refused before anything is converted or written.
TEST_F(DvdFitting, AFilmFillsASmallMediumAndWhatCannotFitIsRefused)
{
    const fs::path film = path("three-minutes.mp4");
    ASSERT_EQ(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=size=720x480:rate=30000/1001:duration=180"), QStringLiteral("-c:v"),
                      QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("5"), q(film)}).status,
              0);
    const QString menu = design(menuFixture());
    const fs::path out = path("out");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), menu, q(out), kPlaceholders,
                                    QStringLiteral("--title=1:1=") + q(film), QStringLiteral("--medium=60MB")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Said before the long work: the titles, their length, the rates and the planned size.
    EXPECT_NE(run.err.find("2 titles, 3 min: video 2."), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("of 60.0 MB (97 %)"), std::string::npos) << run.err;
    const QJsonObject report = check(out, {});
    const double bytes = report.value(QStringLiteral("bytes")).toDouble();
    EXPECT_GE(bytes, 0.85 * 60e6);
    EXPECT_LE(bytes, 60e6);
    EXPECT_EQ(report.value(QStringLiteral("media")).toArray(), (QJsonArray{QStringLiteral("DVD-5"), QStringLiteral("DVD-9")}));
    EXPECT_NE(run.out.find(" of 60.0 MB ("), std::string::npos) << run.out;

    const ProgramRun refused = kestrel({QStringLiteral("dvd"), menu, q(path("out2")), kPlaceholders,
                                        QStringLiteral("--title=1:1=") + q(film), QStringLiteral("--medium=30MB")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("2 titles, 3 min, do not fit the 30.0 MB medium: they would need a video rate of "),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("at 2.0 Mbit/s it holds about 1 min of film"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(path("out2")));
}

// Two and a half hours, made cheaply as a still source: --plan reads it in moments (with
// ffprobe the only tool installed) and plans a rate that fits DVD-5; on 1 GB the plan is a
// refusal with its numbers.
TEST_F(DvdFitting, TheCheapPlanOfALongFilm)
{
    const fs::path film = path("long.mp4");
    ASSERT_EQ(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("color=c=gray:size=64x48:rate=1:duration=9000"), QStringLiteral("-c:v"),
                      QStringLiteral("mpeg4"), q(film)}).status,
              0);
    const QString menu = design(menuFixture());
    const QStringList plan = {QStringLiteral("dvd"), menu, q(path("out")), kPlaceholders,
                              QStringLiteral("--title=1:1=") + q(film), QStringLiteral("--plan")};
    const ProgramRun json = kestrel(plan + QStringList{QStringLiteral("--json")});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject planned = kestrel::json(json.out);
    EXPECT_TRUE(planned.value(QStringLiteral("fits")).toBool()) << json.out;
    EXPECT_GE(planned.value(QStringLiteral("videoKbps")).toInt(), 3000) << json.out;
    EXPECT_LE(planned.value(QStringLiteral("videoKbps")).toInt(), 4000) << json.out;
    EXPECT_LE(planned.value(QStringLiteral("bytes")).toDouble(), double(kDvd5Bytes));
    EXPECT_EQ(planned.value(QStringLiteral("titles")).toArray().first().toObject().value(QStringLiteral("seconds")).toDouble(),
              9000.0);
    EXPECT_FALSE(fs::exists(path("out")));

    // The plan only reads the films: ffprobe is all it needs.
    const fs::path bin = path("bin");
    fs::create_directories(bin);
    fs::create_symlink("/usr/bin/ffprobe", bin / "ffprobe");
    const ProgramRun listing = kestrel(plan, q(bin));
    ASSERT_EQ(listing.status, 0) << listing.err;
    EXPECT_NE(listing.out.find("title 1 (page 1, button 1): " + film.string() + ", 2:30:00, video 3."), std::string::npos)
        << listing.out;

    const ProgramRun small = kestrel(plan + QStringList{QStringLiteral("--medium"), QStringLiteral("1GB")});
    EXPECT_EQ(small.status, 2);
    EXPECT_NE(small.err.find("2 titles, 2 h 30 min, do not fit the 1.00 GB medium: they would need a video rate of "),
              std::string::npos)
        << small.err;
    EXPECT_NE(small.err.find("at 2.0 Mbit/s it holds about 56 min of film. Give --medium dvd9"), std::string::npos)
        << small.err;

    const ProgramRun usage = kestrel({QStringLiteral("dvd"), menu, q(path("out")), kPlaceholders, QStringLiteral("--medium=5 GB")});
    EXPECT_EQ(usage.status, 64);
    EXPECT_NE(usage.err.find("--medium 5 GB: give dvd5, dvd9 or a size such as 700MB"), std::string::npos) << usage.err;
}

// Per-pixel noise that the encoder cannot bring down to the planned rate of about 2 Mbit/s
// (its title keeps within what a player reads): the disc comes out larger than its medium, and
// the build fails like any other, the previous disc kept.
TEST_F(DvdFitting, ADiscLargerThanItsMediumFailsTheBuild)
{
    const fs::path noise = path("noise.mkv");
    ASSERT_EQ(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("nullsrc=size=720x480:rate=30000/1001:duration=6,geq=lum='random(1)*255':cb=128:cr=128"),
                      QStringLiteral("-c:v"), QStringLiteral("ffv1"), q(noise)}).status,
              0);
    const QString menu = design(menuFixture());
    const fs::path out = path("out");
    ASSERT_EQ(kestrel({QStringLiteral("dvd"), QStringLiteral("--quiet"), menu, q(out), kPlaceholders}).status, 0);
    const auto before = discContents(out, out / "none.iso");
    const ProgramRun run = kestrel({QStringLiteral("dvd"), menu, q(out), kPlaceholders,
                                    QStringLiteral("--title=1:1=") + q(noise), QStringLiteral("--medium=3.7MB")});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("the disc came out at "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(", more than the 3.7 MB medium holds"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the build failed: the previous disc in " + out.string() + " is left as it was"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(discContents(out, out / "none.iso") == before);
}

// Colour noise on every pixel needs more than a player reads even at the encoder's coarsest:
// the build refuses the film, naming it and what to do, and writes no disc; the kit's build
// script stops at it the same way.
TEST_F(DvdFitting, AFilmAboveWhatAPlayerReadsIsRefused)
{
    const fs::path noise = path("colour noise.mkv");
    ASSERT_EQ(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("nullsrc=size=720x480:rate=30000/1001:duration=5,"
                                     "geq=lum='random(1)*255':cb='random(2)*255':cr='random(3)*255'"),
                      QStringLiteral("-c:v"), QStringLiteral("ffv1"), q(noise)}).status,
              0);
    const QString menu = design(menuFixture());
    const fs::path out = path("out");
    const QStringList build = {QStringLiteral("dvd"), menu, q(out), kPlaceholders, QStringLiteral("--title=1:1=") + q(noise)};
    const ProgramRun run = kestrel(build);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("title 1 (page 1, button 1): " + noise.string() + " "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the 10.08 Mbit/s a DVD player reads"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Take the noise out first"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(the encoder's messages are in " + (out / "logs" / "title-p1-b1.log").string() + ")"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(out / "VIDEO_TS"));

    ASSERT_EQ(kestrel(build + QStringList{QStringLiteral("--kit-only")}).status, 0);
    const ProgramRun script = runProgram(QStringLiteral("/bin/sh"), {q(out / "kit" / "build.sh")});
    EXPECT_EQ(script.status, 1) << script.err;
    EXPECT_NE(script.err.find("title 1 (page 1, button 1) needs more than the 10.08 Mbit/s a DVD player reads"),
              std::string::npos)
        << script.err;
    EXPECT_FALSE(fs::exists(out / "VIDEO_TS"));
}

}  // namespace
}  // namespace kestrel
