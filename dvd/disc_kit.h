#pragma once
// The authoring kit: OUTDIR's folders, every page's menu assets, the slot warnings, the title
// videos (placeholders encoded, user files converted or linked, thumbnails taken; all of them
// only listed with --kit-only), every page's kit files and screens, dvdauthor.xml and
// build.sh. What remains to run after the titles (menus, spumux, dvdauthor, genisoimage) is
// left in `build()` for the build stage.

#include <vector>

#include "dvd/disc_build.h"
#include "dvd/disc_inputs.h"
#include "dvd/disc_plan.h"
#include "dvd/title_media.h"
#include "dvd/tool_runner.h"

namespace kestrel::dvd {

class KitWriter {
public:
    // `facts` has one entry per title of the plan. `runs` runs the title calls (not used
    // with --kit-only).
    KitWriter(const DvdOptions& options, const DiscPlaces& places, const DiscPlan& plan,
              const std::vector<MediaFacts>& facts, std::vector<PageInput>& pages, StageReport& report,
              DiscBuild& runs)
        : options_(options), places_(places), plan_(plan), facts_(facts), pages_(pages), report_(report),
          runs_(runs)
    {
    }

    // Each returns the exit status.
    int writePages();    // the folders, the page assets and the slot warnings
    int makeTitles();    // the title videos and thumbnails
    int writeKit();      // the pages' kit files, dvdauthor.xml and build.sh

    const std::vector<ToolCall>& build() const { return build_; }

private:
    bool makeFolders();
    bool writePageAssets();
    void mapPageSlots();
    bool savePng(const QImage& image, const std::filesystem::path& file);
    bool saveText(const std::string& text, const std::filesystem::path& file);

    const DvdOptions& options_;
    const DiscPlaces& places_;
    const DiscPlan& plan_;
    const std::vector<MediaFacts>& facts_;
    std::vector<PageInput>& pages_;
    StageReport& report_;
    DiscBuild& runs_;
    std::vector<ScriptLine> script_;   // every step, for build.sh
    std::vector<ToolCall> build_;      // the steps after the titles
};

}  // namespace kestrel::dvd
