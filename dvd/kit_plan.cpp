/*
 * Turns a finished disc plan into the space to reserve, the tool calls to run and the list of
 * files that will appear in OUTDIR. The calls are only put together here, not run. plannedOutputs
 * reads outputs and logs back from the result of kitCalls, so both must be given the same plan and
 * places. Titles used as they are and placeholders take shorter paths throughout: the first need
 * no video made, the second have no subtitle or thumbnail calls.
 */
#include "dvd/kit_plan.h"

#include <algorithm>
#include <system_error>

#include "dvd/build_folder.h"
#include "dvd/kit_names.h"
#include "dvd/placeholder.h"
#include "dvd/size_model.h"
#include "dvd/tool_calls.h"
#include "generate/asset_set.h"
#include "generate/format_record.h"
#include "generate/output_naming.h"
#include "generate/text_buffer.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

// "kit/title-p1-b1.mpg", "logs/title-p1-b1.log": a kit-relative name as an entry of OUTDIR.
std::string outdirEntry(const std::string& kitRelative)
{
    // Normalising folds the step out of the kit: "../logs/iso.log" becomes "kit/../logs/iso.log"
    // and then "logs/iso.log". A trailing '/' survives, which keeps folder entries recognisable.
    // The characters are copied one by one because a u8string does not convert to std::string.
    const std::u8string text =
        (fs::path(kKitFolder) / pathFromUtf8(kitRelative)).lexically_normal().generic_u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::vector<std::string> assetNames(const MenuDesign& design) { return assetSetNames(design); }

std::string titleVideoOnDisc(const DiscTitle& title) { return title.asIs ? title.file : titleVideoName(title); }

SpaceNeed spaceNeeded(const DiscPlan& plan, const DiscPlaces& places, bool kitOnly)
{
    SpaceNeed need;
    const std::uint64_t pages = plan.pages.size();
    need.outdir = pages * kPageKitBytes;
    if (kitOnly) {
        return need;
    }
    // The kit's videos, and the disc beside them (which holds the films used as they are too).
    std::uint64_t menus = 0;
    // A page's menu video is sized by the length of its sound, so pages are added up one by one.
    for (const DiscPage& page : plan.pages) {
        menus += menuPageBytes(page.sound.seconds);
    }
    double seconds = 0;
    for (const DiscTitle& title : plan.titles) {
        seconds += title.seconds();
    }
    // The structure size depends on the total playing time, so the seconds are summed in a loop of
    // their own before any title's bytes are added.
    std::uint64_t disc = menus + structureBytes(plan.titles.size(), seconds);
    for (const DiscTitle& title : plan.titles) {
        // A planned size of 0 means none was set, and the size is then estimated from the length
        // at the target rates.
        const std::uint64_t bytes =
            title.plannedBytes > 0 ? title.plannedBytes : streamBytes(title.seconds(), kTargetVideoKbps, kTargetAudioKbps);
        disc += bytes;
        // A film used as it is takes space in the disc but has no copy in the kit. With 4 GB
        // converted and 1 GB used as it is, the titles need 4 GB in the kit and 5 GB in the disc,
        // 9 GB together.
        need.outdir += title.asIs ? 0 : bytes;
    }
    // Menus count twice, once as kit files and once inside the disc total.
    need.outdir += menus + disc;
    if (!places.iso.empty()) {
        // The image is taken to be as large as the disc. On the same file system it adds to
        // OUTDIR's need; otherwise it is reported apart, so each disk can be checked against its
        // own figure.
        if (sameFileSystem(places.out, places.iso.parent_path())) {
            need.outdir += disc;
        } else {
            need.image = disc;
        }
    }
    return need;
}

std::vector<ToolCall> KitCalls::discBuild() const
{
    // The page calls come first because authoring the disc needs the finished menu videos.
    std::vector<ToolCall> calls = pages;
    calls.insert(calls.end(), disc.begin(), disc.end());
    return calls;
}

KitCalls kitCalls(const DiscPlan& plan, const DiscPlaces& places)
{
    KitCalls calls;
    for (const DiscTitle& title : plan.titles) {
        TitleCalls work;
        work.title = title.number;
        if (title.placeholder) {
            work.video = placeholderVideoCall(title, plan.frame);
        } else if (!title.asIs) {
            work.video = titleConversionCall(title, plan.frame);
            for (std::size_t i = 0; i < title.subtitles.size(); ++i) {
                // A negative track has nothing to take out of the film. Skipped entries make
                // positions in tracks differ from those in title.subtitles, so the index is stored
                // with each call: tracks -1 and 2 give one entry, with index 1.
                if (title.subtitles[i].track >= 0) {
                    work.tracks.emplace_back(int(i), subtitleTrackCall(title, int(i)));
                }
            }
            // Each stream from the video before it into the next, the last into the title's video.
            const int streams = subpictureStreamsOf(title);
            // The two step names alternate. With three streams the calls go step0 to step1, step1
            // to step0, then step0 to the title's video. They must run in this order, and without
            // streams there are none.
            for (int stream = 0; stream < streams; ++stream) {
                work.subtitleMuxes.push_back(subtitleMuxCall(
                    title, stream, subtitleStepVideoName(title.page, title.button, stream),
                    stream + 1 == streams ? titleVideoName(title) : subtitleStepVideoName(title.page, title.button, stream + 1),
                    plan.frame));
            }
        }
        // Works on a copy, since the Play All buttons are added for the thumbnails only and the
        // plan stays unchanged.
        std::vector<TitleButton> framed = title.buttons;
        if (title.number == 1) {
            // Play All shows title 1's frame.
            framed.insert(framed.end(), plan.playAll.begin(), plan.playAll.end());
        }
        for (const TitleButton& button : framed) {
            // Only buttons with a thumbnail area get a frame. It is taken from the video the disc
            // will hold, so that video must exist before the call runs.
            if (!title.placeholder && button.thumbnailArea) {
                work.thumbnails.emplace_back(button, thumbnailCall(title, button, titleVideoOnDisc(title), plan.frame));
            }
        }
        calls.titles.push_back(std::move(work));
    }
    for (const DiscPage& page : plan.pages) {
        calls.pages.push_back(menuVideoCall(page, plan.frame));
        calls.pages.push_back(subpictureCall(page.number, places.kit, plan.frame));
        if (plan.frame.aspect == DisplayAspect::Wide16x9) {
            calls.pages.push_back(subpictureCall(page.number, places.kit, plan.frame, SubpictureStream::Letterbox));
        }
    }
    calls.disc.push_back(authorCall(places.kit, plan.frame));
    if (!places.iso.empty()) {
        calls.disc.push_back(masterCall(places.out, places.iso, places.isoPartial));
    }
    return calls;
}

std::vector<std::string> plannedOutputs(const DiscPlan& plan, const KitCalls& calls, const std::vector<PageInput>& pages,
                                        const DiscPlaces& places, bool kitOnly)
{
    std::vector<std::string> files;
    const auto kitFile = [&files](const std::string& name) { files.push_back(outdirEntry(name)); };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const int number = int(i + 1);
        std::error_code code;
        // When a page's source already is its folder in OUTDIR, its assets are the user's input
        // and are not listed as outputs. The error code keeps a folder that does not exist yet
        // from throwing; the comparison is then false and the assets are listed.
        if (!(pages[i].folder && fs::equivalent(pages[i].sourcePath, places.out / pageFolderName(number), code))) {
            for (const std::string& name : assetNames(pages[i].design)) {
                files.push_back(pageFolderName(number) + "/" + name);
            }
        }
        const bool wide = plan.frame.aspect == DisplayAspect::Wide16x9;
        std::vector<StatePictureNames> states = {statePictureNames(number)};
        if (wide) {
            states.push_back(letterboxPictureNames(number));
        }
        kitFile(menuPictureName(number));
        kitFile(spumuxXmlName(number, SubpictureStream::Main));
        if (wide) {
            kitFile(spumuxXmlName(number, SubpictureStream::Letterbox));
        }
        // Each state picture is listed twice under the same name, once in the kit and once among
        // the screens.
        for (const StatePictureNames& names : states) {
            for (const std::string& name : {names.normal, names.select, names.active}) {
                kitFile(name);
                files.push_back(std::string(kScreenFolder) + "/" + name);
            }
        }
    }
    for (const DiscTitle& title : plan.titles) {
        if (title.placeholder) {
            kitFile(placeholderPictureName(title.page, title.button));
        }
        if (!title.subtitles.empty() && !title.asIs) {
            kitFile(subtitleFolderName(title.page, title.button) + "/");
        }
    }
    kitFile(kAuthorXmlName);
    kitFile(kBuildScriptName);
    if (!kitOnly) {
        // Holds pointers into calls, which outlives this list, so no call is copied.
        std::vector<const ToolCall*> run;
        for (const TitleCalls& title : calls.titles) {
            if (title.video) {
                run.push_back(&*title.video);
            }
            for (const auto& track : title.tracks) {
                // Only the log is added, because what a track call writes belongs to the subtitle
                // folder listed above.
                kitFile(track.second.log);
            }
            for (const ToolCall& mux : title.subtitleMuxes) {
                kitFile(mux.log);
            }
            if (!title.subtitleMuxes.empty()) {
                // The last mux writes the title's video, and the muxes are not in run, so the name
                // is added here.
                kitFile(titleVideoName(plan.title(title.title)));
            }
            for (const auto& thumbnail : title.thumbnails) {
                run.push_back(&thumbnail.second);
            }
        }
        for (const ToolCall& call : calls.pages) {
            run.push_back(&call);
        }
        for (const ToolCall& call : calls.disc) {
            run.push_back(&call);
        }
        for (const ToolCall* call : run) {
            const std::string output = ffmpegOutputOf(*call);
            // An absolute output path is not a kit name and must not be put under the kit folder.
            if (!output.empty() && output.front() != '/') {
                kitFile(output);
            }
            if (!call->log.empty()) {
                kitFile(call->log);
            }
        }
        if (!places.iso.empty()) {
            const fs::path out = fs::absolute(places.out).lexically_normal();
            // Both paths are compared as text. For OUTDIR /a/out, /a/out/film.iso gives "film.iso"
            // and is listed, while /a/film.iso gives "../film.iso" and is left out.
            const fs::path relative = places.iso.lexically_relative(out);
            const std::u8string text = relative.generic_u8string();
            const std::string entry(text.begin(), text.end());
            if (!relative.empty() && entry.rfind("..", 0) != 0) {
                files.push_back(entry);
            }
        }
    }
    // unique drops only neighbouring repeats, so the sort has to come first.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

}  // namespace kestrel::dvd
