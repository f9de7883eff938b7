/*
 * Puts cues in order of time and gives each an end, so that no two overlap and none is empty.
 */
#include "subtitles/picture_track.h"

#include <algorithm>

namespace kestrel::subtitles {

void settleCues(std::vector<PictureCue>& cues)
{
    for (PictureCue& cue : cues) {
        if (cue.startMs < 0) {
            cue.endMs = cue.endMs < 0 ? cue.endMs : std::max<std::int64_t>(cue.endMs, 0);
            cue.startMs = 0;
        }
    }
    // Needed before the ends are cut at the next start. Of cues with equal starts only the last
    // survives: the earlier ones are cut to no length and removed.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const PictureCue& a, const PictureCue& b) { return a.startMs < b.startMs; });
    for (std::size_t i = 0; i < cues.size(); ++i) {
        PictureCue& cue = cues[i];
        if (cue.endMs < 0) {
            cue.endMs = cue.startMs + kOpenEndMs;
        }
        if (i + 1 < cues.size()) {
            cue.endMs = std::min(cue.endMs, cues[i + 1].startMs);
        }
    }
    cues.erase(std::remove_if(cues.begin(), cues.end(), [](const PictureCue& c) { return c.endMs <= c.startMs; }),
               cues.end());
}

}  // namespace kestrel::subtitles
