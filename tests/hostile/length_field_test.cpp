// Every count and length of the header and the layer records set to 0, to its largest value
// and to one byte past the end of the file. Larger and past-the-end values are always refused
// with a reason; 0 may still read as a design (an empty mask or name), but never crashes.
// Through the program the exit status and message are checked too.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/analyze.h"
#include "generate/generate.h"
#include "tests/hostile/child_process.h"
#include "tests/hostile/expectations.h"
#include "tests/hostile/hostile_files.h"
#include "tests/hostile/psd_layout.h"
#include "tests/support/files.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

enum class Damage { Zero, Maximum, PastTheEnd };

const char* damageName(Damage d)
{
    return d == Damage::Zero ? "0" : d == Damage::Maximum ? "maximum" : "past the end";
}

struct Variant {
    PsdField field;
    Damage damage;
    Bytes file;
    std::string label() const { return field.name + " = " + damageName(damage); }
    // The global layer mask is of no use to Kestrel: when the layers sit in the layer
    // information, its length is never read, so any value of it is harmless.
    bool mustBeRefused() const
    {
        return damage != Damage::Zero && field.name != "global layer mask length";
    }
};

std::vector<Variant> variantsOf(const Bytes& file, bool (*wanted)(const PsdField&))
{
    const PsdLayout layout = describePsd(file);
    std::vector<Variant> out;
    for (const PsdField& f : layout.fields) {
        if (!wanted(f)) {
            continue;
        }
        out.push_back({f, Damage::Zero, withField(file, f, 0)});
        out.push_back({f, Damage::Maximum, withField(file, f, fieldMaximum(f))});
        if (f.isLength && pastTheEnd(f, file.size()) < fieldMaximum(f)) {
            out.push_back({f, Damage::PastTheEnd, withField(file, f, pastTheEnd(f, file.size()))});
        }
    }
    return out;
}

bool everyField(const PsdField&) { return true; }
// Through the program: the header, the sections and the record of image 4 (the button areas).
bool sampledField(const PsdField& f) { return f.layer < 0 || f.layer == 2; }

TEST(LengthFields, EveryFieldOfEveryRecordInProcess)
{
    ScratchFolder scratch;
    const fs::path design = scratch / "design.psd";
    FileSpec spec;
    pathToFileSpec(design.string(), spec);
    int refused = 0;
    int read = 0;
    for (const Variant& v : variantsOf(smallDesign(), everyField)) {
        writeBytes(design, v.file);
        MenuDesign menu;
        std::string reason;
        const bool ok = analyzeDesign(spec, menu, &reason);
        if (!ok) {
            EXPECT_FALSE(reason.empty()) << v.label() << ": refused without a reason";
            ++refused;
            continue;
        }
        ++read;
        EXPECT_FALSE(v.mustBeRefused()) << v.label() << ": accepted";
        // What still reads as a design must also generate, reporting what it cannot write.
        const fs::path out = scratch / "out";
        fs::create_directories(out);
        FileSpec folder;
        pathToFileSpec(out.string(), folder);
        for (const OutputFailure& failure : generateMenuAssets(spec, folder, menu)) {
            EXPECT_FALSE(failure.reason.empty()) << v.label() << ": " << failure.fileName;
        }
        fs::remove_all(out);
    }
    std::printf("[ info ] %d damaged files refused, %d still read as designs\n", refused, read);
}

TEST(LengthFields, SampleThroughTheProgram)
{
    ScratchFolder scratch;
    const fs::path design = scratch / "design.psd";
    const fs::path out = scratch / "out";
    long worst = 0;
    for (const Variant& v : variantsOf(smallDesign(), sampledField)) {
        writeBytes(design, v.file);
        const ProgramResult r = runKestrel({"generate", "--quiet", design.string(), out.string()});
        worst = std::max(worst, r.peakKiB);
        std::printf("[ case ] %s: %s", v.label().c_str(), describe(r).c_str());
        if (r.err.empty() || r.err.back() != '\n') {
            std::printf("\n");
        }
        if (v.mustBeRefused() || r.status == 2) {
            EXPECT_TRUE(refusedWith(r, design, "")) << v.label();
        } else {
            EXPECT_TRUE(endedCleanly(r)) << v.label();
            EXPECT_TRUE(r.status == 0 || r.status == 1) << v.label() << ": " << describe(r);
        }
        fs::remove_all(out);
    }
    std::printf("[ info ] peak memory at most %ld MiB\n", worst / 1024);
}

}  // namespace
}  // namespace kestrel::testing
