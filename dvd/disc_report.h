#pragma once
// Where `kestrel dvd` reports, one line at a time, and the stages' way of writing to it.

#include <string>
#include <utility>

#include "dvd/build_progress.h"
#include "dvd/disc_plan.h"

namespace kestrel::dvd {

class DvdReport {
public:
    virtual ~DvdReport() = default;
    virtual void progress(const std::string& line) = 0;   // what is done; not shown with --quiet
    virtual void problem(const std::string& line) = 0;    // warnings and errors
    // What the command was asked for (--plan's listing or JSON), shown even with --quiet.
    virtual void output(const std::string& text) { progress(text); }
    // Where the conversions are, each time ffmpeg reports a position: the figures and the line
    // that says them. The command line shows the line on standard error, a window its own bar.
    // Not called with --quiet.
    virtual void conversionProgress(const ProgressFigures& figures, const std::string& line)
    {
        (void)figures;
        (void)line;
    }
    // Asked between the stages and every 100 ms while a tool runs, from the thread that builds:
    // true stops the build as SIGINT does (a window's Stop), and keeps it stopped.
    virtual bool stopRequested() { return false; }
};

class StageReport {
public:
    StageReport(DvdReport& report, bool quiet) : report_(report), quiet_(quiet) {}

    // From now on every line names `shown` where it would name `actual`: the build's private
    // folder as the place in OUTDIR that its files move to.
    void showPathAs(std::string actual, std::string shown)
    {
        actual_ = std::move(actual);
        shown_ = std::move(shown);
    }

    void progress(const std::string& line)
    {
        if (!quiet_) {
            report_.progress(shownLine(line));
        }
    }
    void warn(const std::string& text) { report_.problem("warning: " + shownLine(text)); }
    // A line for the user that is neither a result nor a problem (the plan before a build), on
    // the problems' channel so that it does not mix with what a script reads; not with --quiet.
    void note(const std::string& text)
    {
        if (!quiet_) {
            report_.problem(shownLine(text));
        }
    }
    void output(const std::string& text) { report_.output(text); }
    void conversionProgress(const ProgressFigures& figures)
    {
        if (!quiet_) {
            report_.conversionProgress(figures, progressLine(figures));
        }
    }
    DvdReport& caller() { return report_; }
    void error(const std::string& text) { report_.problem(shownLine(text)); }
    void problems(const Problems& problems)
    {
        for (const Problem& p : problems) {
            if (p.kind == ProblemKind::Warning) {
                warn(p.text);
            } else {
                error(p.text);
            }
        }
    }

private:
    std::string shownLine(std::string line) const
    {
        if (actual_.empty()) {
            return line;
        }
        for (std::size_t at = line.find(actual_); at != std::string::npos; at = line.find(actual_, at + shown_.size())) {
            line.replace(at, actual_.size(), shown_);
        }
        return line;
    }

    DvdReport& report_;
    bool quiet_;
    std::string actual_;
    std::string shown_;
};

}  // namespace kestrel::dvd
