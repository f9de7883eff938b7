// `kestrel dvd` with disc projects through the real program: a command line of every option
// that a project keeps and the project saved from it write the same kit, byte for byte; a
// command line over a project repeats, replaces and turns off the project's values without a
// usage error of its own making. (--kit-only: the kit is written, no tool converts anything.)
#include <gtest/gtest.h>

#include <QStringList>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "project/disc_options.h"
#include "tests/dvd/disc_test_support.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using namespace testing::disc;

class ProjectCommand : public DvdTest {
protected:
    // The example design, two films, an opening film, a sound and a subtitle file in `folder`.
    void makeFiles(const std::string& folder)
    {
        fs::create_directories(path(folder + "/films"));
        fs::copy_file(qEnvironmentVariable("KESTREL_SOURCE_DIR").toStdString() + "/examples/sample-menu.psd",
                      path(folder + "/menu.psd"));
        for (const char* film : {"films/a@home.mp4", "films/b.mp4", "films/logo.mp4"}) {
            ASSERT_EQ(makeFilm(path(folder + "/" + film), QStringLiteral("testsrc=size=320x240:rate=25:duration=2")).status,
                      0);
        }
        ASSERT_EQ(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:duration=2"), q(path(folder + "/theme.flac"))})
                      .status,
                  0);
        std::ofstream(path(folder + "/films/a.de.srt")) << "1\n00:00:00,500 --> 00:00:01,500\nHallo\n";
    }

    // Every file under `root` (the build's own record left out), by its path there.
    static std::map<std::string, std::string> filesUnder(const fs::path& root)
    {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file() && entry.path().filename() != ".kestrel-files") {
                files[fs::relative(entry.path(), root).string()] = readText(entry.path());
            }
        }
        return files;
    }

    QString at(const std::string& name) const { return q(path(name)); }
};

TEST_F(ProjectCommand, EveryOptionOfACommandLineAndItsSavedProjectMakeTheSameKit)
{
    makeFiles("p");
    const QString p = at("p");
    const QStringList everything = {
        QStringLiteral("dvd"), p + "/menu.psd", p + "/menu.psd", p + "/out",
        QStringLiteral("--title"), "1:1=" + p + "/films/a@home.mp4",
        QStringLiteral("--title"), "2:2=" + p + "/films/a@home.mp4@0:01",
        QStringLiteral("--title"), "2:3=" + p + "/films/b.mp4",
        QStringLiteral("--chapters"), p + "/films/a@home.mp4=0.5,1.5",
        QStringLiteral("--chapters"), p + "/films/b.mp4=every:1:00",
        QStringLiteral("--subtitles"), p + "/films/a@home.mp4=" + p + "/films/a.de.srt:de",
        QStringLiteral("--menu-audio"), "all=" + p + "/theme.flac",
        QStringLiteral("--menu-audio"), "2=" + p + "/theme.flac",
        QStringLiteral("--play-all"), QStringLiteral("1:4"),
        QStringLiteral("--intro"), p + "/films/logo.mp4",
        QStringLiteral("--placeholder-titles"),
        QStringLiteral("--text"), QStringLiteral("1:main=Caf\u00e9"),
        QStringLiteral("--text"), QStringLiteral("2:main=Extras"),
        QStringLiteral("--iso"), p + "/disc.iso",
        QStringLiteral("--bake-normal"),
        QStringLiteral("--aspect"), QStringLiteral("16:9"),
        QStringLiteral("--medium"), QStringLiteral("dvd9"),
        QStringLiteral("--kit-only"), QStringLiteral("--quiet"),
        QStringLiteral("--save"), p + "/disc.kdisc"};
    const ProgramRun saved = kestrel(everything);
    ASSERT_EQ(saved.status, 0) << describe(saved);
    // Every key a project keeps is in it: an option that joins the table joins this command line.
    const std::string text = readText(path("p/disc.kdisc"));
    for (const project::DiscOption& option : project::kDiscOptions) {
        EXPECT_EQ(option.saved, text.find("\n" + std::string(option.key) + " = ") != std::string::npos)
            << option.key << "\n"
            << text;
    }

    fs::rename(path("p/out"), path("by-command"));
    const ProgramRun again = kestrel({QStringLiteral("dvd"), at("p/disc.kdisc"), QStringLiteral("--kit-only"),
                                      QStringLiteral("--quiet")});
    ASSERT_EQ(again.status, 0) << describe(again);
    const std::map<std::string, std::string> command = filesUnder(path("by-command"));
    const std::map<std::string, std::string> project = filesUnder(path("p/out"));
    EXPECT_GT(command.size(), 20u);
    EXPECT_EQ(command.size(), project.size());
    for (const auto& [name, bytes] : command) {
        EXPECT_TRUE(project.count(name) != 0 && project.at(name) == bytes) << name << " differs";
    }
    // The kit holds what the options say: the sound, Play All, the opening film, the subtitles.
    const std::string xml = readText(path("p/out/kit/dvdauthor.xml"));
    EXPECT_NE(xml.find("g3 = 1"), std::string::npos) << xml;
    EXPECT_NE(xml.find("lang=\"de\""), std::string::npos) << xml;
    EXPECT_NE(readText(path("p/out/kit/build.sh")).find("theme.flac"), std::string::npos);
    EXPECT_NE(readText(path("p/out/kit/build.sh")).find("(the opening film)"), std::string::npos);
}

TEST_F(ProjectCommand, ACommandLineOverAProjectRepeatsReplacesAndTurnsOff)
{
    makeFiles("p");
    std::ofstream(path("p/disc.kdisc")) << "kestrel-disc = 1\n"
                                           "pages = [\"menu.psd\"]\n"
                                           "titles = [\"1:1=films/a@home.mp4\"]\n"
                                           "subtitles = [\"films/a@home.mp4=films/a.de.srt:de\"]\n"
                                           "play-all = [\"1:4\"]\n"
                                           "placeholder-titles = true\n";
    const QString p = at("p");
    const auto run = [&](const std::string& out, QStringList options) {
        options = QStringList{QStringLiteral("dvd"), at("p/disc.kdisc"), at(out)} + options +
                  QStringList{QStringLiteral("--kit-only"), QStringLiteral("--quiet")};
        return kestrel(options);
    };
    const struct {
        const char* what;
        QStringList options;
        int status;
        const char* says;   // on stderr; "" nothing
    } cases[] = {
        {"the project's Play All again", {QStringLiteral("--play-all"), QStringLiteral("1:4")}, 0, ""},
        {"the project's subtitles again",
         {QStringLiteral("--subtitles"), p + "/films/a@home.mp4=" + p + "/films/a.de.srt:de"}, 0, ""},
        {"a film for the Play All button", {QStringLiteral("--title"), "1:4=" + p + "/films/b.mp4"}, 0, ""},
        {"the placeholders turned off", {QStringLiteral("--no-placeholder-titles")}, 64,
         "page 1 button 2 has no title"},
        {"a flag given and turned off",
         {QStringLiteral("--placeholder-titles"), QStringLiteral("--no-placeholder-titles")}, 64,
         "--no-placeholder-titles and --placeholder-titles: give one or the other"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = "out" + std::to_string(++n);
        const ProgramRun result = run(out, c.options);
        EXPECT_EQ(result.status, c.status) << describe(result);
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        if (c.status != 0) {
            continue;
        }
        const std::string xml = readText(path(out + "/kit/dvdauthor.xml"));
        // One subtitle stream in German (twice for the 4:3 sets of a 16:9 title is one stream).
        std::size_t german = 0;
        for (std::size_t at = xml.find("lang=\"de\""); at != std::string::npos; at = xml.find("lang=\"de\"", at + 1)) {
            ++german;
        }
        EXPECT_EQ(german, 1u) << xml;
        EXPECT_EQ(xml.find("g3 = 1") != std::string::npos, std::string(c.what) != "a film for the Play All button")
            << xml;
    }
}

}  // namespace
}  // namespace kestrel
