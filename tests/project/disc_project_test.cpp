// The disc project (.kdisc): every option kept and read back, paths relative to the file, the
// refusals with their file and line, and a command line laid over a project.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "project/disc_options.h"
#include "project/disc_project.h"
#include "tests/support/files.h"

namespace kestrel::project {
namespace {

namespace fs = std::filesystem;

using testing::readWholeFile;
using testing::writeWholeFile;

// A file that is there, its folders made.
void touch(const fs::path& file)
{
    // The folders have to exist before the file can be written. create_directories accepts folders
    // that are already there, so files may share one.
    fs::create_directories(file.parent_path());
    writeWholeFile(file, "x");
}

// Gives each test a scratch folder of its own, with path for file access and abs for the text
// expected inside option values.
class DiscProject : public ::testing::Test {
protected:
    fs::path path(const std::string& name) const { return scratch_ / name; }
    // Normalises by text alone, without asking the disk, so it also serves for files that a test
    // leaves out on purpose.
    std::string abs(const std::string& name) const { return path(name).lexically_normal().string(); }

    // A disc with every option of the table that a project keeps, its files in `folder`.
    dvd::DvdOptions everything(const std::string& folder) const
    {
        // The names contain '@' and '=', which also separate the parts of a value, so a reader
        // that cuts at the wrong one loses part of the name. The files are created because reading
        // a project reports missing inputs.
        for (const char* file : {"menu.psd", "films/holiday@home.mp4", "films/clip@2", "films/a=b.mkv",
                                 "films/b.de.srt", "music/theme=1.flac", "films/logo.mp4"}) {
            touch(path(folder) / file);
        }
        fs::create_directories(path(folder) / "assets");
        const std::string f = abs(folder);
        dvd::DvdOptions options;
        // A page may be a folder, and the same page may be given twice. The repeated entry must
        // survive with its order.
        options.pages = {f + "/menu.psd", f + "/assets", f + "/menu.psd"};
        // The output folder and the image below are not created: reading the project back must not
        // report them as missing files.
        options.outdir = f + "/out/disc";
        options.titles = {"1:1=" + f + "/films/holiday@home.mp4", "1:2=" + f + "/films/holiday@home.mp4@0:10",
                          "2:3=" + f + "/films/clip@2@0", "3:1=" + f + "/films/a=b.mkv@1:02:03.250"};
        options.chapters = {f + "/films/holiday@home.mp4=12.5,17.5", f + "/films/a=b.mkv=5"};
        // One value holds two paths, and both have to be made relative and absolute again, with
        // the language after the colon left alone.
        options.subtitles = {f + "/films/a=b.mkv=" + f + "/films/b.de.srt:de"};
        options.menuAudio = {"all=" + f + "/music/theme=1.flac", "2=" + f + "/music/theme=1.flac"};
        options.playAll = {"1:4"};
        options.intro = f + "/films/logo.mp4";
        options.placeholderTitles = true;
        // The quotes, the backslash and the accented letter test the escaping of strings when the
        // project is written.
        options.texts = {"1:main=Summer \"2024\" \\ by the sea", "2:3=Caf\xc3\xa9", "1:n=Next"};
        options.iso = f + "/out/disc.iso";
        options.bakeNormal = true;
        options.aspect = "16:9";
        options.medium = "4.7GB";
        return options;
    }

    testing::ScratchFolder scratch_;
};

// Compares through the option table, so a new row is covered without a change here. Rows that a
// project does not keep are compared too, which shows that they read back as in b.
void expectSame(const dvd::DvdOptions& a, const dvd::DvdOptions& b)
{
    for (const DiscOption& option : kDiscOptions) {
        // The kind says which of the three member pointers of the row applies: flag, value or
        // list.
        switch (option.kind) {
        case OptionKind::Flag:
            EXPECT_EQ(a.*(option.flag), b.*(option.flag)) << option.key;
            break;
        case OptionKind::Value:
            EXPECT_EQ(a.*(option.value), b.*(option.value)) << option.key;
            break;
        case OptionKind::List:
            EXPECT_EQ(a.*(option.list), b.*(option.list)) << option.key;
            break;
        }
    }
}

TEST_F(DiscProject, EveryOptionComesBackAndTheWaysOfRunningAreNotKept)
{
    dvd::DvdOptions options = everything("p");
    // Every row a project keeps is set here: a new option without its case fails this test.
    for (const DiscOption& option : kDiscOptions) {
        if (!option.saved) {
            continue;
        }
        // An option left at its default would compare equal after reading even if it had never
        // been written, so each saved row must hold something here.
        const bool set = option.kind == OptionKind::Flag    ? options.*(option.flag)
                         : option.kind == OptionKind::Value ? !(options.*(option.value)).empty()
                                                            : !(options.*(option.list)).empty();
        EXPECT_TRUE(set) << option.key << " is not set in the test's disc";
    }
    // The flags are set on a copy. options keeps them off and serves as the expected result after
    // reading.
    dvd::DvdOptions running = options;
    running.planOnly = running.json = running.kitOnly = running.quiet = true;
    std::string error;
    ASSERT_TRUE(writeProject(running, path("p/disc.kdisc"), error)) << error;
    const std::string text = readWholeFile(path("p/disc.kdisc"));
    for (const char* key : {"plan", "json", "kit-only", "quiet"}) {
        // The line break before the key and the " =" after it match a key at the start of a line,
        // not the same word within a value.
        EXPECT_EQ(text.find(std::string("\n") + key + " ="), std::string::npos) << key << "\n" << text;
    }
    EXPECT_EQ(text.find(abs("p")), std::string::npos) << "paths are relative to the project:\n" << text;
    // Just the path inside the value is rewritten: the button in front of it and the start time
    // behind it stay as they were.
    EXPECT_NE(text.find("\"1:2=films/holiday@home.mp4@0:10\""), std::string::npos) << text;

    const ProjectReading reading = readProject(path("p/disc.kdisc"));
    // These failures are not fatal, so one run lists all the problems and still compares the
    // options.
    for (const ProjectProblem& problem : reading.problems) {
        ADD_FAILURE() << problem.text();
    }
    EXPECT_TRUE(reading.opened);
    // Compared with options rather than running: the four flags must come back off.
    expectSame(reading.options, options);
}

TEST_F(DiscProject, APathsFolderMovesWithTheProject)
{
    const dvd::DvdOptions options = everything("before");
    std::string error;
    ASSERT_TRUE(writeProject(options, path("before/disc.kdisc"), error)) << error;
    // The rename moves the project and its files together. The old folder is gone, so an absolute
    // path kept in the project would now point to nothing.
    fs::rename(path("before"), path("after"));
    const ProjectReading reading = readProject(path("after/disc.kdisc"));
    // The message is built only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(reading.problems.empty()) << reading.problems.front().text();
    // The paths come back absolute, resolved against the folder where the project file now lies.
    EXPECT_EQ(reading.options.pages.front(), abs("after") + "/menu.psd");
    EXPECT_EQ(reading.options.titles.at(1), "1:2=" + abs("after") + "/films/holiday@home.mp4@0:10");
    EXPECT_EQ(reading.options.chapters.at(1), abs("after") + "/films/a=b.mkv=5");
    EXPECT_EQ(reading.options.subtitles.at(0), abs("after") + "/films/a=b.mkv=" + abs("after") + "/films/b.de.srt:de");
    EXPECT_EQ(reading.options.menuAudio.at(0), "all=" + abs("after") + "/music/theme=1.flac");
    EXPECT_EQ(reading.options.intro, abs("after") + "/films/logo.mp4");
    EXPECT_EQ(reading.options.outdir, abs("after") + "/out/disc");

    // A file outside the project's folder is kept relative while they share more than the root.
    touch(path("films/far.mp4"));
    // Starts from the options just read, whose other paths already lie under the new folder, and
    // changes the titles alone.
    dvd::DvdOptions outside = reading.options;
    outside.titles = {"1:1=" + abs("films/far.mp4")};
    ASSERT_TRUE(writeProject(outside, path("after/disc.kdisc"), error)) << error;
    // The folders after and films share the scratch folder, so one step up reaches the film.
    EXPECT_NE(readWholeFile(path("after/disc.kdisc")).find("\"1:1=../films/far.mp4\""), std::string::npos);
    outside.titles = {"1:1=/dev/null"};
    ASSERT_TRUE(writeProject(outside, path("after/disc.kdisc"), error)) << error;
    // /dev/null shares nothing but the root with the project's folder and is therefore written
    // absolute.
    EXPECT_NE(readWholeFile(path("after/disc.kdisc")).find("\"1:1=/dev/null\""), std::string::npos);
}

TEST_F(DiscProject, RefusalsNameTheFileTheLineAndWhatToDo)
{
    // These two files exist so that a case naming them fails for its intended reason and not for a
    // missing file.
    touch(path("menu.psd"));
    touch(path("film.mp4"));
    using Kind = ProjectProblem::Kind;
    const struct {
        std::string text;
        Kind kind;
        int line;
        std::string says;
    } cases[] = {
        {"kestrel-disc = 1\npages = [\"menu.psd\"\n", Kind::Syntax, 2, "not TOML"},
        {"kestrel-disc = 1\npages = [\"menu.psd\"]\n\ntitel = [\"1:1=film.mp4\"]\n", Kind::UnknownKey, 4,
         "unknown key 'titel'"},
        {"kestrel-disc = 1\ntitle = [\"1:1=film.mp4\"]\n", Kind::UnknownKey, 2, "the project's key for --title is 'titles'"},
        {"kestrel-disc = 1\nquiet = true\n", Kind::UnknownKey, 2, "give --quiet on the command line"},
        {"kestrel-disc = 1\n[pages]\nmenu = 1\n", Kind::WrongValue, 2, "a list of strings"},
        {"kestrel-disc = 1\npages = \"menu.psd\"\n", Kind::WrongValue, 2, "a list of strings"},
        {"kestrel-disc = 1\nbake-normal = \"yes\"\n", Kind::WrongValue, 2, "true or false"},
        {"kestrel-disc = 1\nmedium = \"dvd7\"\n", Kind::WrongValue, 2, "dvd7"},
        {"kestrel-disc = 1\naspect = \"21:9\"\n", Kind::WrongValue, 2, "21:9"},
        {"kestrel-disc = 1\noutput = \"\"\n", Kind::WrongValue, 2, "output is empty"},
        {"kestrel-disc = 1\ntitles = [\n  \"1:1=film.mp4\",\n  \"1:x=film.mp4\",\n]\n", Kind::WrongValue, 4,
         "not a numbered button"},
        {"kestrel-disc = 1\ntitles = [\"1:1=film.mp4\", 7]\n", Kind::WrongValue, 2, "a string in double quotes"},
        {"kestrel-disc = 1\ntexts = [\"1:main=\xe2\x82\xac\"]\n", Kind::WrongValue, 2, "Latin-1"},
        {"kestrel-disc = 1\nchapters = [\"film.mp4=1:75\"]\n", Kind::WrongValue, 2, "not a time"},
        {"kestrel-disc = 1\n\ntitles = [\"1:1=gone.mp4@0:05\"]\n", Kind::MissingFile, 3, "gone.mp4 is not there"},
        {"kestrel-disc = 1\npages = [\"menu.psd\", \"pages/two\"]\n", Kind::MissingFile, 2, "pages/two is not there"},
        {"# a disc\nkestrel-disc = 2\n", Kind::NewerVersion, 2, "open it with a newer Kestrel"},
        {"kestrel-disc = \"1\"\n", Kind::NotAProject, 1, "a whole number"},
        {"pages = [\"menu.psd\"]\n", Kind::NotAProject, 1, "not a Kestrel disc project"},
        {"kestrel-disc = 1\npages = [\"menu.psd\"]\npages = [\"menu.psd\"]\n", Kind::Syntax, 3, "not TOML"},
        {"kestrel-disc = 1\r\nmedium = \"dvd9\"\r\nbogus = 1\r\n", Kind::UnknownKey, 3, "the keys are pages, output"},
        {"kestrel-disc = 1\nsubtitles = [\"film.mp4=film.srt:xx\"]\n", Kind::WrongValue, 2,
         "'xx' is not a two-letter language code"},
        {"kestrel-disc = 1\nsubtitles = [\"film.mp4\"]\n", Kind::WrongValue, 2, "not of the form FILE=SUBFILE"},
        // The second file of a value, written whole: no word about the project's folder.
        {"kestrel-disc = 1\n\nsubtitles = [\"film.mp4=" + abs("gone.srt") + ":de\"]\n", Kind::MissingFile, 3,
         "subtitles: " + abs("gone.srt") + " is not there; put it back"},
        {"kestrel-disc = 1\nsubtitles = [\"lost.mp4=film.mp4\"]\n", Kind::MissingFile, 2, "lost.mp4 is not there"},
        {"kestrel-disc = 1\nmenu-audio = [\"x=film.mp4\"]\n", Kind::WrongValue, 2, "'x' in 'x=film.mp4' is not a page"},
        {"kestrel-disc = 1\nmenu-audio = [\"all=sound.flac\"]\n", Kind::MissingFile, 2, "sound.flac is not there"},
        {"kestrel-disc = 1\nplay-all = [\"1:4\", \"1:n\"]\n", Kind::WrongValue, 2, "not of the form PAGE:BUTTON"},
        {"kestrel-disc = 1\nplay-all = \"1:4\"\n", Kind::WrongValue, 2, "play-all is a list of strings"},
        {"kestrel-disc = 1\nintro = \"logo.mp4\"\n", Kind::MissingFile, 2, "intro: " + abs("logo.mp4") + " is not there"},
        {"kestrel-disc = 1\nintro = [\"film.mp4\"]\n", Kind::WrongValue, 2, "intro is one string"},
    };
    for (const auto& c : cases) {
        const fs::path file = path("case.kdisc");
        // Each case overwrites the same file, so the reading depends on the current text alone.
        writeWholeFile(file, c.text);
        const ProjectReading reading = readProject(file);
        ASSERT_FALSE(reading.problems.empty()) << c.text;
        // Only the first problem is compared. A case with more than one fault must have the
        // expected one reported first.
        const ProjectProblem& problem = reading.problems.front();
        EXPECT_EQ(problem.kind, c.kind) << c.text << "\n" << problem.text();
        EXPECT_EQ(problem.line, c.line) << c.text << "\n" << problem.text();
        // rfind with position 0 looks at the start only, so a result of 0 means that the text
        // begins with the file, the line and a colon.
        EXPECT_EQ(problem.text().rfind(file.string() + ":" + std::to_string(c.line) + ": ", 0), 0u) << problem.text();
        EXPECT_NE(problem.message.find(c.says), std::string::npos) << problem.text();
        // Only a missing file leaves the project open (the window lists it; the command refuses it).
        EXPECT_EQ(reading.opened, c.kind == Kind::MissingFile) << problem.text();
    }
    // A file that is not there, or too large, is refused as a whole.
    EXPECT_EQ(readProject(path("nothing.kdisc")).problems.at(0).kind, Kind::Unreadable);
    // One byte over the limit is the smallest size to be refused.
    writeWholeFile(path("huge.kdisc"), std::string(kMaxProjectBytes + 1, '#'));
    // The path is followed directly by a colon and a blank, with no line number: the refusal
    // concerns the whole file, not a place in it.
    EXPECT_EQ(readProject(path("huge.kdisc")).problems.at(0).text().rfind(path("huge.kdisc").string() + ": ", 0), 0u);
}

TEST_F(DiscProject, ACommandLineOverAProject)
{
    // Both sides are built in memory and name files that the test does not create, since overlay
    // is given nothing but values.
    dvd::DvdOptions project;
    project.pages = {"/p/menu.psd"};
    project.outdir = "/p/out";
    project.titles = {"1:1=/p/a.mp4", "1:2=/p/b.mp4@0:10"};
    project.chapters = {"/p/a.mp4=5"};
    project.texts = {"1:main=Old"};
    project.medium = "dvd9";
    project.placeholderTitles = true;
    dvd::DvdOptions line;
    line.titles = {"1:2=/q/c.mp4", "1:3=/q/d.mp4"};
    line.chapters = {"/p/a.mp4=7,9"};
    line.texts = {"1:n=Next"};
    line.aspect = "4:3";
    line.outdir = "/q/out";
    line.kitOnly = true;
    const dvd::DvdOptions both = overlay(project, line);
    EXPECT_EQ(both.pages, project.pages);
    EXPECT_EQ(both.outdir, "/q/out");
    // Titles are matched by page and button. The new film for 1:2 takes the old one's place, and
    // the project's start time @0:10 goes with the old value. 1:3 has no counterpart and is
    // appended.
    EXPECT_EQ(both.titles, (std::vector<std::string>{"1:1=/p/a.mp4", "1:2=/q/c.mp4", "1:3=/q/d.mp4"}));
    // Chapters are matched by their film, so the new times replace the old list instead of being
    // added to it.
    EXPECT_EQ(both.chapters, (std::vector<std::string>{"/p/a.mp4=7,9"}));
    // Texts are matched by page and field: 1:main and 1:n differ, so both stay.
    EXPECT_EQ(both.texts, (std::vector<std::string>{"1:main=Old", "1:n=Next"}));
    // The command line leaves the medium empty, and an empty value does not displace the
    // project's.
    EXPECT_EQ(both.medium, "dvd9");
    EXPECT_EQ(both.aspect, "4:3");
    EXPECT_TRUE(both.placeholderTitles);
    EXPECT_TRUE(both.kitOnly);
    line.pages = {"/q/other.psd"};
    // Pages are not merged entry by entry: once the command line names a page, its list replaces
    // the project's.
    EXPECT_EQ(overlay(project, line).pages, line.pages);
    // A flag of the project turned off (--no-placeholder-titles), and one given over it.
    EXPECT_FALSE(overlay(project, line, {"placeholder-titles"}).placeholderTitles);
    // Turning off one flag by its key must leave another flag, given on the same command line,
    // switched on.
    line.bakeNormal = true;
    EXPECT_TRUE(overlay(project, line, {"placeholder-titles"}).bakeNormal);

    // Relative paths of a command line, from its folder.
    dvd::DvdOptions relative;
    relative.titles = {"1:1=films/a.mp4@5"};
    relative.iso = "../disc.iso";
    // The folder is put in front of the path within the value, not in front of the value: "1:1="
    // and "@5" keep their places. The ".." in the image's path is resolved, so discs drops out of
    // it.
    const dvd::DvdOptions absolute = withAbsolutePaths(relative, "/home/me/discs");
    EXPECT_EQ(absolute.titles.front(), "1:1=/home/me/discs/films/a.mp4@5");
    EXPECT_EQ(absolute.iso, "/home/me/disc.iso");
    // A value of the right form gives no problem here, although the test creates no films/a.mp4.
    EXPECT_EQ(valueProblems(relative), std::vector<std::string>{});
    relative.medium = "floppy";
    // Must be fatal, because the next line takes the first entry.
    ASSERT_EQ(valueProblems(relative).size(), 1u);
    // The message begins with the option as typed on a command line, not with a project file and
    // line.
    EXPECT_EQ(valueProblems(relative).front().rfind("--medium floppy: ", 0), 0u);
}

TEST_F(DiscProject, ACommandLineRepeatingOrReplacingAProjectsListValues)
{
    dvd::DvdOptions project;
    project.titles = {"1:1=/p/a.mp4", "1:2=/p/b.mp4"};
    project.playAll = {"1:4"};
    project.subtitles = {"/p/a.mp4=/p/a.de.srt:de", "/p/a.mp4=/p/a.fr.srt:fr"};
    project.menuAudio = {"all=/p/theme.flac", "2=/p/two.flac"};
    // The member pointer selects the one list that the command line gives. The last four members
    // are the complete lists expected afterwards, so a change in a list that was not given shows
    // up as well.
    const struct {
        const char* what;
        std::vector<std::string> dvd::DvdOptions::*list;
        std::vector<std::string> given;
        std::vector<std::string> titles, playAll, subtitles, menuAudio;   // after the overlay
    } cases[] = {
        {"the project's Play All again", &dvd::DvdOptions::playAll, {"1:4"},
         project.titles, {"1:4"}, project.subtitles, project.menuAudio},
        {"Play All for a button with a film", &dvd::DvdOptions::playAll, {"01:2"},
         {"1:1=/p/a.mp4"}, {"1:4", "01:2"}, project.subtitles, project.menuAudio},
        {"a film for the Play All button", &dvd::DvdOptions::titles, {"1:4=/q/c.mp4"},
         {"1:1=/p/a.mp4", "1:2=/p/b.mp4", "1:4=/q/c.mp4"}, {}, project.subtitles, project.menuAudio},
        {"the project's subtitles again", &dvd::DvdOptions::subtitles, {"/p/a.mp4=/p/a.de.srt:de"},
         project.titles, project.playAll, project.subtitles, project.menuAudio},
        {"the same subtitle file in another language", &dvd::DvdOptions::subtitles, {"/p/a.mp4=/p/a.de.srt:en"},
         project.titles, project.playAll, {"/p/a.mp4=/p/a.de.srt:en", "/p/a.mp4=/p/a.fr.srt:fr"}, project.menuAudio},
        {"another subtitle file", &dvd::DvdOptions::subtitles, {"/p/b.mp4=/p/a.de.srt"},
         project.titles, project.playAll,
         {"/p/a.mp4=/p/a.de.srt:de", "/p/a.mp4=/p/a.fr.srt:fr", "/p/b.mp4=/p/a.de.srt"}, project.menuAudio},
        {"every page's music", &dvd::DvdOptions::menuAudio, {"all=/q/new.flac", "3=/q/three.flac"},
         project.titles, project.playAll, project.subtitles, {"all=/q/new.flac", "2=/p/two.flac", "3=/q/three.flac"}},
    };
    for (const auto& c : cases) {
        dvd::DvdOptions line;
        // The other lists of the command line stay empty, which must leave the project's values
        // standing unless the given one conflicts with them.
        line.*(c.list) = c.given;
        const dvd::DvdOptions both = overlay(project, line);
        // A button has either a film or Play All. Giving Play All as 01:2 removes the project's
        // film for 1:2, so the page and button are compared as numbers and not as text.
        EXPECT_EQ(both.titles, c.titles) << c.what;
        // The same rule the other way round: a film for 1:4 empties the project's Play All list.
        // Repeating the project's own 1:4 does not add it a second time.
        EXPECT_EQ(both.playAll, c.playAll) << c.what;
        // Subtitles are matched by film and subtitle file together. Another language for the same
        // pair replaces the entry in place, while another film with the same subtitle file is a
        // new entry.
        EXPECT_EQ(both.subtitles, c.subtitles) << c.what;
        // "all" is matched like a page of its own: new music for it replaces the old "all" and
        // leaves the project's music for page 2 alone.
        EXPECT_EQ(both.menuAudio, c.menuAudio) << c.what;
    }
}

TEST(DiscProjectPaths, WhereThePathsOfAValueAre)
{
    // Which '=' ends the first part depends on the kind. A title or menu sound is cut at the
    // first, so "all=a=b.flac" gives a=b.flac. Chapters and subtitles begin with a file name and
    // are cut at the last, so "a=b.mkv=5,10" gives a=b.mkv.
    const struct {
        PathsIn in;
        const char* value;
        std::vector<std::string> paths;
    } cases[] = {
        {PathsIn::TitleFile, "1:2=me@home.mp4", {"me@home.mp4"}},
        {PathsIn::TitleFile, "1:2=clip@2@0", {"clip@2"}},
        {PathsIn::TitleFile, "12:3=a:b=c.mp4@1:30", {"a:b=c.mp4"}},
        {PathsIn::TitleFile, "1:x=a.mp4", {}},
        {PathsIn::ChaptersFile, "a=b.mkv=5,10", {"a=b.mkv"}},
        {PathsIn::ChaptersFile, "a.mkv=every:5:00", {"a.mkv"}},
        {PathsIn::AfterEquals, "2=music.flac", {"music.flac"}},
        {PathsIn::AfterEquals, "all=a=b.flac", {"a=b.flac"}},
        {PathsIn::SubtitleFiles, "a=b.mkv=a.es.srt:es", {"a=b.mkv", "a.es.srt"}},
        {PathsIn::SubtitleFiles, "film:1.mkv=sub", {"film:1.mkv", "sub"}},
        {PathsIn::SubtitleFiles, "film.mkv=", {}},
        {PathsIn::Whole, "menu.psd", {"menu.psd"}},
        {PathsIn::None, "1:main=text", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found;
        for (const PathSpan& span : pathSpans(c.in, c.value)) {
            found.push_back(std::string(c.value).substr(span.offset, span.length));
        }
        // Two paths come in the order of the value. An empty list stands for a kind without paths
        // and also for a malformed value, such as "1:x=a.mp4", whose x is no button.
        EXPECT_EQ(found, c.paths) << c.value;
    }
}

// Text that is not ASCII reads as written in strings, keys and comments, and is refused as TOML
// refuses it outside them (with its line), wherever it stands: the characters that the TOML
// parser cannot be asked about (whether they are whitespace) never reach it.
TEST(DiscProjectText, CharactersThatAreNotAsciiReadAsWrittenOrAreRefusedWithTheirLine)
{
    // The folder need not exist, because parseProject receives the text itself and uses the path
    // for resolving and naming files. With false as the last argument it does not report missing
    // files.
    const fs::path file = "/nonexistent-kestrel-project/disc.kdisc";
    const std::string head = "kestrel-disc = 1\n";
    const struct {
        std::string text;
        int line;
    } refused[] = {
        {head + "r\xEF\xBB\xBD = 1\n", 2},                          // after a bare key
        {head + "\"texts\"\xC3\xA9 = []\n", 2},                      // after a quoted key
        {head + "medium = dvd9 \xC3\xA9\n", 2},                       // after a value
        {head + "x = [1979-05-2'\xEF\xBB\x9F]\n", 2},                 // in a value that is not a string
        {head + "intro = \"\"\"\\\xC3\xA9\"\"\"\n", 2},               // escaped in a multi-line string
        {head + "intro = \"\"\"a \\ \xC3\xA9\"\"\"\n", 2},             // after a backslash and a blank
        {head + "intro = \"x\xF3\xB0\x83\xA9\"\n", 2},              // a character of a private use plane
    };
    for (const auto& [text, line] : refused) {
        const ProjectReading reading = parseProject(text, file, false);
        // Exactly one problem is expected: a syntax error ends the reading with no further
        // complaints about the same text.
        ASSERT_EQ(reading.problems.size(), 1u) << text;
        EXPECT_EQ(reading.problems[0].kind, ProjectProblem::Kind::Syntax) << text;
        EXPECT_EQ(reading.problems[0].line, line) << text;
    }
    // The text begins with the UTF-8 byte order mark, which must not spoil the version key. The
    // last string ends a line with a backslash, which in TOML swallows the line break and the
    // blanks after it, so the word follows directly on "2:main=".
    const std::string written = "\xEF\xBB\xBFkestrel-disc = 1 # caf\xC3\xA9\n"
                                "pages = ['caf\xC3\xA9 \xE3\x80\x80\xEF\xBB\xBD.psd']\n"
                                "texts = [\"1:main=Caf\xC3\xA9\", \"\"\"2:main=\\\n  Caf\xC3\xA9\"\"\"]\n";
    const ProjectReading reading = parseProject(written, file, false);
    EXPECT_TRUE(reading.problems.empty()) << reading.problems.front().text();
    EXPECT_EQ(reading.options.texts, (std::vector<std::string>{"1:main=Caf\xC3\xA9", "2:main=Caf\xC3\xA9"}));
    // The page is resolved against the project's folder, with the bytes of its name unchanged.
    EXPECT_EQ(reading.options.pages,
              (std::vector<std::string>{"/nonexistent-kestrel-project/caf\xC3\xA9 \xE3\x80\x80\xEF\xBB\xBD.psd"}));
    // A key that is no option's is named as written.
    const ProjectReading unknown = parseProject(head + "\"p\xC3\xA1ges\" = []\n", file, false);
    ASSERT_EQ(unknown.problems.size(), 1u);
    EXPECT_NE(unknown.problems[0].message.find("p\xC3\xA1ges"), std::string::npos) << unknown.problems[0].message;
}

// The README's and the manual's lists of a project's keys name every key a project keeps, and
// the manual's example is a project as the reader takes it.
TEST(DiscProjectDocuments, TheKeyListsNameEveryKeyAndTheManualsExampleReads)
{
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    // Must be fatal, because a path cannot be built from a null pointer. The test needs the
    // variable to name the source folder.
    ASSERT_NE(source, nullptr);
    const std::string readme = readWholeFile(fs::path(source) / "README.md");
    const std::string manual = readWholeFile(fs::path(source) / "docs/kestrel.1");
    const std::size_t list = readme.find("The keys, in the order a project is written:");
    ASSERT_NE(list, std::string::npos) << "README.md: no list of a project's keys";
    // The list runs from its heading sentence to the first blank line, so a key mentioned
    // elsewhere in the README does not count as listed.
    const std::string readmeKeys = readme.substr(list, readme.find("\n\n", list) - list);
    const std::size_t section = manual.find(".SH \"DISC PROJECTS\"");
    ASSERT_NE(section, std::string::npos) << "kestrel.1: no DISC PROJECTS section";
    // The search starts one character further on and ends the section at the next heading, or at
    // the end of the manual if there is none.
    const std::string manualSection = manual.substr(section, manual.find("\n.SH ", section + 1) - section);
    const std::size_t keysAt = manualSection.find("The keys are");
    ASSERT_NE(keysAt, std::string::npos);
    // The added line break lets a key on the very last line match the forms below, some of which
    // end in one.
    const std::string manualKeys = manualSection.substr(keysAt) + "\n";
    // The manual's source writes a hyphen as a backslash and a hyphen, so play-all has to be
    // looked for as play\-all.
    const auto escaped = [](std::string_view key) {
        std::string out;
        for (const char c : key) {
            out += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        return out;
    };
    // The version key is not among the table's options and is added by hand.
    std::vector<std::string_view> keys = {kVersionKey};
    for (const DiscOption& option : kDiscOptions) {
        if (option.saved) {
            keys.push_back(option.key);
        }
    }
    for (const std::string_view key : keys) {
        EXPECT_NE(readmeKeys.find("`" + std::string(key) + "`"), std::string::npos) << "README.md does not list " << key;
        const std::string man = escaped(key);
        bool listed = false;
        // The forms in which the manual may set a key, with % standing for the key. Each begins
        // with a line break and the macro, so a key that merely occurs in running text is not
        // counted. For play-all the second one becomes ".BR play\-all ," on a line of its own.
        for (const char* form : {"\n.B %\n", "\n.BR % ,\n", "\n.BR % .\n", "\n.B %\n(", "\n.BR % ("}) {
            std::string line = form;
            line.replace(line.find('%'), 1, man);
            listed = listed || manualKeys.find(line) != std::string::npos;
        }
        EXPECT_TRUE(listed) << "kestrel.1 does not list " << key << "\n" << manualKeys;
    }

    // The manual's example, as a project file.
    const std::size_t from = manualSection.find(".EX\n");
    const std::size_t to = manualSection.find(".EE\n");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    // The four characters skipped are ".EX" and its line break, and the length is reduced by the
    // same four, so the text ends just before ".EE".
    std::string example = manualSection.substr(from + 4, to - from - 4);
    // Removes the backslash of each escaped hyphen. The hyphen then stands at the position
    // searched from next, so the loop moves on and ends when no pair is left.
    for (std::size_t at = example.find("\\-"); at != std::string::npos; at = example.find("\\-", at)) {
        example.erase(at, 1);
    }
    // The files named in the example do not exist, so the check for missing files is left out.
    const ProjectReading reading = parseProject(example, "/nonexistent/disc.kdisc", false);
    for (const ProjectProblem& problem : reading.problems) {
        ADD_FAILURE() << "kestrel.1's example: " << problem.text();
    }
    // An example that lost its Play All or subtitle lines would still parse, so their presence is
    // checked separately.
    EXPECT_FALSE(reading.options.playAll.empty());
    EXPECT_FALSE(reading.options.subtitles.empty());
}

}  // namespace
}  // namespace kestrel::project
