/*
 * Estimates a build's disk space from the plan alone. spaceNeeded sends each title through
 * titleVideoBytes, adds fixed amounts per page, and books the sums to OUTDIR's disk or the
 * image's.
 */
#include "dvd/disc_size.h"

#include <system_error>

#include "dvd/build_folder.h"
#include "dvd/disc_kit.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

// One second comes to 6,448,000 / 8 * 1.05 = 846,300 bytes.
std::uint64_t streamBytes(double seconds) { return std::uint64_t(seconds * kConvertedBitsPerSecond / 8 * kMuxShare); }

}  // namespace

std::uint64_t titleVideoBytes(const DiscTitle& title)
{
    if (title.placeholder) {
        return streamBytes(kPlaceholderSeconds);
    }
    if (titleVideoOnDisc(title) == title.file) {
        std::error_code code;
        const std::uintmax_t size = fs::file_size(pathFromUtf8(title.file), code);
        // A file whose size cannot be read counts as 0 bytes; nothing is thrown.
        return code ? 0 : std::uint64_t(size);
    }
    return streamBytes(title.media.duration);
}

SpaceNeed spaceNeeded(const DiscPlan& plan, const DiscPlaces& places, bool kitOnly)
{
    SpaceNeed need;
    const std::uint64_t pages = plan.pages.size();
    need.outdir = pages * kPageKitBytes;
    if (kitOnly) {
        return need;
    }
    std::uint64_t kitVideos = pages * kMenuBytes;
    std::uint64_t disc = pages * kMenuBytes;
    for (const DiscTitle& title : plan.titles) {
        const std::uint64_t bytes = titleVideoBytes(title);
        disc += bytes;
        // A film used as it is gets no converted copy in the kit, so only the disc's sum includes
        // it.
        if (titleVideoOnDisc(title) != title.file) {
            kitVideos += bytes;
        }
    }
    need.outdir += kitVideos + disc;
    if (!places.iso.empty()) {
        if (sameFileSystem(places.out, places.iso.parent_path())) {
            need.outdir += disc;
        } else {
            need.image = disc;
        }
    }
    return need;
}

}  // namespace kestrel::dvd
