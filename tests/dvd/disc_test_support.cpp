/*
 * Runs programs for the DVD tests and gathers what they leave behind: output, files and processes.
 * Launches go through runProgram, which sets a common time limit and can swap PATH, so a test can
 * pass the folder made by toolsWithAFailing to see how a build copes with a broken tool.
 * Afterwards discContents gives a snapshot to compare between builds, while leftovers and
 * processesNaming return lists that are empty when nothing was found.
 */
#include "tests/dvd/disc_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <fstream>

namespace kestrel::testing::disc {

namespace fs = std::filesystem;

// Runs a program of the build (or any program with `program` absolute) without a shell;
// `path` replaces PATH.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& path)
{
    RunOptions options;
    options.timeout = std::chrono::seconds(300);
    // Null and empty differ here: a null path adds no PATH override, while an empty but non-null
    // one replaces PATH with nothing.
    if (!path.isNull()) {
        options.environment["PATH"] = path.toStdString();
    }
    return testing::runProgram(program.startsWith(QLatin1Char('/')) ? fs::path(program.toStdString())
                                                                    : testing::builtProgram(program.toStdString()),
                               arguments, options);
}

ProgramRun kestrel(const QStringList& arguments, const QString& path)
{
    return runProgram(QStringLiteral("kestrel"), arguments, path);
}

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

void expectPlaysPass(const QJsonObject& report)
{
    // Failures are non-fatal, so one run reports each failed step. A missing "plays" or "steps"
    // reads as an empty array and checks nothing.
    for (const QJsonValue& play : report.value(QStringLiteral("plays")).toArray()) {
        for (const QJsonValue& step : play.toObject().value(QStringLiteral("steps")).toArray()) {
            const QJsonObject s = step.toObject();
            EXPECT_TRUE(s.value(QStringLiteral("ok")).toBool())
                << s.value(QStringLiteral("step")).toString().toStdString() << ": "
                << s.value(QStringLiteral("result")).toString().toStdString();
        }
    }
}

// Repeats the option for each play: plays a and b give "--json --play a --play b" after the disc.
// A wrong status or bad JSON is recorded as a test failure but still returns, with an empty object
// if parsing failed.
QJsonObject check(const fs::path& disc, const QStringList& plays, int expectedStatus)
{
    QStringList arguments = {q(disc), QStringLiteral("--json")};
    for (const QString& play : plays) {
        arguments << QStringLiteral("--play") << play;
    }
    const ProgramRun run = runProgram(QStringLiteral("kestrel-dvdcheck"), arguments);
    EXPECT_EQ(run.status, expectedStatus) << run.err << run.out;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out;
    return doc.object();
}

// The source is a lavfi filter description, so no input film is needed. With -nostdin ffmpeg
// cannot ask about overwriting, so an existing file makes the run fail.
ProgramRun makeFilm(const fs::path& file, const QString& source)
{
    return runProgram(QStringLiteral("/usr/bin/ffmpeg"),
                      {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"), source, QStringLiteral("-pix_fmt"),
                       QStringLiteral("yuv420p"), q(file)});
}

ProgramRun ffmpeg(const QStringList& arguments)
{
    return runProgram(QStringLiteral("/usr/bin/ffmpeg"),
                      QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error")} + arguments);
}

// The previous build's disc, image and kit, file by file.
std::map<std::string, std::string> discContents(const fs::path& out, const fs::path& iso)
{
    std::map<std::string, std::string> files;
    for (const char* folder : {"VIDEO_TS", "AUDIO_TS", "kit"}) {
        // With the error code, a missing folder gives an empty range instead of throwing, so it
        // simply adds no entries.
        std::error_code code;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out / folder, code)) {
            files[fs::relative(entry.path(), out).string()] = readText(entry.path());
        }
    }
    // Cannot clash with the other keys, which are paths relative to out and start with a folder
    // name, such as "kit/".
    files["image"] = readText(iso);
    return files;
}

// What a build that did not end well must not leave in OUTDIR: its private folder, staged or
// set-aside parts of the disc, a partial image.
std::vector<std::string> leftovers(const fs::path& out)
{
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".kestrel-") != std::string::npos && name != ".kestrel-files") {
            found.push_back(name);
        }
    }
    // Looked up separately because the loop above does not descend into subfolders.
    if (fs::exists(out / "kit/disc-partial")) {
        found.push_back("kit/disc-partial");
    }
    return found;
}

// A bin folder of the real tools with `failing` replaced by a script that fails.
fs::path toolsWithAFailing(const fs::path& bin, const std::string& failing)
{
    fs::create_directories(bin);
    for (const char* tool : {"ffmpeg", "ffprobe", "spumux", "dvdauthor", "genisoimage"}) {
        // The failing tool must get no link: the write below would follow it to the real program
        // in /usr/bin.
        if (tool != failing) {
            fs::create_symlink(fs::path("/usr/bin") / tool, bin / tool);
        }
    }
    // The temporary stream closes at the end of this statement, so the script is complete before
    // anyone runs it.
    std::ofstream(bin / failing) << "#!/bin/sh\necho 'ERR: out of disc space' >&2\nexit 3\n";
    fs::permissions(bin / failing, fs::perms::owner_all);
    return bin;
}

// The processes whose command line names `text`.
std::vector<std::string> processesNaming(const std::string& text)
{
    std::vector<std::string> found;
    std::error_code code;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", code)) {
        // Files of /proc tell no size: read to the end.
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string line;
        char buffer[4096];
        // A short last read sets the fail state but still delivers bytes, hence the gcount test:
        // 5000 bytes arrive as 4096, then 904, then 0 ends the loop.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            line.append(buffer, std::size_t(in.gcount()));
        }
        // The kernel separates arguments with NUL bytes; as spaces, they let text match across
        // neighbouring arguments.
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(text) != std::string::npos) {
            found.push_back(entry.path().filename().string() + ": " + line);
        }
    }
    return found;
}

}  // namespace kestrel::testing::disc
