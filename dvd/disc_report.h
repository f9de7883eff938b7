#pragma once
// Where `kestrel dvd` reports, one line at a time, and the stages' way of writing to it.

#include <string>

#include "dvd/disc_plan.h"

namespace kestrel::dvd {

class DvdReport {
public:
    virtual ~DvdReport() = default;
    virtual void progress(const std::string& line) = 0;   // what is done; not shown with --quiet
    virtual void problem(const std::string& line) = 0;    // warnings and errors
};

class StageReport {
public:
    StageReport(DvdReport& report, bool quiet) : report_(report), quiet_(quiet) {}

    void progress(const std::string& line)
    {
        if (!quiet_) {
            report_.progress(line);
        }
    }
    void warn(const std::string& text) { report_.problem("warning: " + text); }
    void error(const std::string& text) { report_.problem(text); }
    void problems(const Problems& problems)
    {
        for (const Problem& p : problems) {
            if (p.severity == Severity::Warning) {
                warn(p.text);
            } else {
                error(p.text);
            }
        }
    }

private:
    DvdReport& report_;
    bool quiet_;
};

}  // namespace kestrel::dvd
