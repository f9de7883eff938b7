#pragma once
// The second stage of `kestrel dvd`, its media: what ffprobe says of every film, of each
// page's sound and of the opening film, each run through the tool runner and ended when a stop
// signal comes, and the chapter points held against the films' lengths as ffprobe measured
// them. Nothing is written.

#include "dvd/disc_plan.h"
#include "dvd/problems.h"

namespace kestrel::dvd {

class StopSignals;

struct ReadMedia {
    DiscInputs inputs;      // with what ffprobe says of each file
    Problems problems;      // a file that is no film (or no sound) of ours: Refused; a chapter
                            // point beyond its film's end: Usage
    bool stopped = false;   // a stop came: what is not yet known is not asked
};
// What is read: everything (the films first, one by one, then the sounds and the opening film;
// the chapter points when every file is one), or, for a kit alone, the pages' sounds (their
// menus last as long as they do), and only where ffprobe is installed: without it, the kit's
// menu calls let each sound end its menu.
enum class MediaToRead { Everything, SoundsWhereProbed };
ReadMedia readMedia(DiscInputs inputs, MediaToRead what, const StopSignals& stop);

}  // namespace kestrel::dvd
