/*
 * Lays out a complete disc project on disk, so that the benchmarks need no prepared media of their
 * own. The constructor of a single static object does all the work in order: make one film, copy
 * the design and the film under numbered names, list the copies in the options, then write the
 * project from them. Callers get only the path.
 */
#include "bench/disc/disc_bench_project.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dvd/dvd_options.h"
#include "project/disc_project.h"

namespace kestrel::bench {

namespace {

namespace fs = std::filesystem;

struct Scratch {
    QTemporaryDir dir;
    std::string project;

    Scratch()
    {
        const fs::path base = dir.path().toStdString();
        const char* source = std::getenv("KESTREL_SOURCE_DIR");
        const fs::path design = fs::path(source != nullptr ? source : ".") / "examples/sample-menu.psd";
        const fs::path film = base / "film.mp4";
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=size=320x240:rate=25:duration=2"), QString::fromStdString(film.string())});
        // False from the wait covers an ffmpeg that cannot start as well as one still running
        // after 60 seconds. The text file written then keeps the copying below from throwing over
        // a missing source.
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
            std::ofstream(film) << "no film";
        }
        dvd::DvdOptions options;
        options.outdir = (base / "out").string();
        options.placeholderTitles = true;
        for (int page = 1; page <= kPages; ++page) {
            const fs::path copy = base / ("page" + std::to_string(page) + ".psd");
            // Throws when the design is not there, so KESTREL_SOURCE_DIR, or else the working
            // directory, must be the folder that holds examples.
            fs::copy_file(design, copy);
            options.pages.push_back(copy.string());
        }
        for (int i = 0; i < kFilms; ++i) {
            const fs::path copy = base / ("film" + std::to_string(i + 1) + ".mp4");
            fs::copy_file(film, copy);
            // Page, button and file: i = 0 gives 1:1, i = 5 gives 2:2 and i = 39 gives 10:4, so
            // kFilms may not exceed four times kPages.
            options.titles.push_back(std::to_string(i / 4 + 1) + ":" + std::to_string(i % 4 + 1) + "=" + copy.string());
        }
        project = (base / "disc.kdisc").string();
        std::string error;
        if (!project::writeProject(options, project, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
    }
};

}  // namespace

const std::string& discBenchProject()
{
    static Scratch scratch;
    return scratch.project;
}

}  // namespace kestrel::bench
