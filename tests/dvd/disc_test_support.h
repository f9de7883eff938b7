#pragma once
// What the tests of `kestrel dvd` through the real program and tools share: running the
// programs, a scratch folder with menu designs, small films made by ffmpeg, the disc as
// kestrel-dvdcheck reads it, and what a build leaves in OUTDIR.

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/run_program.h"

namespace kestrel::testing::disc {

using ProgramRun = ProgramResult;

// Runs a program of the build (or any program with `program` absolute) without a shell;
// `path` replaces PATH.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& path = QString());
ProgramRun kestrel(const QStringList& arguments, const QString& path = QString());

// The whole file (tests/support/files.h).
inline std::string readText(const std::filesystem::path& file) { return readWholeFile(file); }
QString q(const std::filesystem::path& p);

// A scratch folder for each test, with menu designs written into it.
class DvdTest : public ::testing::Test {
protected:
    std::filesystem::path path(const std::string& name) const { return scratch_ / name; }
    QString design(const MenuFixture& fixture, const std::string& name = "menu.psd") const
    {
        writeMenuFixture(fixture, path(name));
        return q(path(name));
    }

    ScratchFolder scratch_;
};

// A film from one of ffmpeg's lavfi sources ("testsrc=size=320x240:rate=25:duration=3").
ProgramRun makeFilm(const std::filesystem::path& file, const QString& source);
// ffmpeg with these arguments after "-nostdin -v error".
ProgramRun ffmpeg(const QStringList& arguments);

// kestrel-dvdcheck's JSON report of `disc`, with the plays.
QJsonObject check(const std::filesystem::path& disc, const QStringList& plays, int expectedStatus = 0);
void expectPlaysPass(const QJsonObject& report);

// The previous build's disc, image and kit, file by file.
std::map<std::string, std::string> discContents(const std::filesystem::path& out, const std::filesystem::path& iso);

// What a build that did not end well must not leave in OUTDIR: its private folder, staged or
// set-aside parts of the disc, a partial image.
std::vector<std::string> leftovers(const std::filesystem::path& out);

// A bin folder of the real tools with `failing` replaced by a script that fails.
std::filesystem::path toolsWithAFailing(const std::filesystem::path& bin, const std::string& failing);

// The processes whose command line names `text`.
std::vector<std::string> processesNaming(const std::string& text);

}  // namespace kestrel::testing::disc
