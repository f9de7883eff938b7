#pragma once
// The names of everything `kestrel dvd` writes into OUTDIR: the page folders, the kit's files
// (menu frames, state pictures, spumux files, title videos, placeholders, thumbnails), the
// screens, the logs and the disc's folders. Kit files are named relative to the kit folder,
// where every tool runs; logs from there are "../logs/...". Every other file of dvd/ takes these
// names from here. OUTDIR's bookkeeping keeps its own names beside the code that makes and reads
// them: the record of Kestrel's files (.kestrel-files, dvd/output_record.h), the build's
// private folder and the disc's staged and set-aside parts (dvd/build_folder.h,
// dvd/output_record.h).

#include <array>
#include <string>

#include "analysis/buttons.h"

namespace kestrel::dvd {

// How long a placeholder title plays, and a page's menu video, in seconds.
inline constexpr int kPlaceholderSeconds = 2;
inline constexpr double kMenuSeconds = 1.0;

// The kit's folder where dvdauthor builds the disc before it is moved beside the kit.
inline constexpr const char* kPartialDisc = "disc-partial";

// The disc's folders, in OUTDIR and in the kit's partial disc: its video and its (empty) audio
// folder.
inline constexpr const char* kVideoFolder = "VIDEO_TS";
inline constexpr const char* kAudioFolder = "AUDIO_TS";
inline constexpr std::array<const char*, 2> kDiscFolders = {kVideoFolder, kAudioFolder};

// OUTDIR's folders.
inline constexpr const char* kKitFolder = "kit";
inline constexpr const char* kLogFolder = "logs";
inline constexpr const char* kScreenFolder = "screens";
// The kit's dvdauthor file and build script.
inline constexpr const char* kAuthorXmlName = "dvdauthor.xml";
inline constexpr const char* kBuildScriptName = "build.sh";

// A button's text name on the disc: "1" .. "34", "n", "p" ("m" only in messages).
std::string buttonName(ButtonId id);

// "page1", ...: the folder of a page's menu assets in OUTDIR, and the stem of its kit files.
std::string pageFolderName(int page);
std::string pageStem(int page);

struct StatePictureNames {
    std::string normal;
    std::string select;
    std::string active;
};
// "page1-normal.png", "page1-select.png", "page1-active.png"; for a 16:9 page's letterbox
// stream "page1-letterbox-normal.png", ... The screens of a page have the same names.
StatePictureNames statePictureNames(int page);
StatePictureNames letterboxPictureNames(int page);

// The menu frame "page1-menu.png", its video "page1-menu.mpg" (with the page's sound, if any), the widescreen stream's step
// "page1-menu-wide.mpg", and the menu with its subpictures "page1-menu-sp.mpg".
std::string menuPictureName(int page);
std::string menuVideoName(int page);
std::string menuWideVideoName(int page);
std::string menuWithSubpictureName(int page);

// spumux's file of a page's stream: "page1-spumux.xml", "page1-spumux-letterbox.xml".
enum class SubpictureStream { Main, Letterbox };
std::string spumuxXmlName(int page, SubpictureStream stream);

// A title is named by the first button that plays it: "p1-b2" (the opening film, page 0:
// "intro"); its DVD video
// "title-p1-b2.mpg", its placeholder picture "placeholder-p1-b2.png". A button's thumbnail
// frame: "thumbnail-p1-b2.png".
std::string titleStem(int page, ButtonId button);
std::string titleVideoName(int page, ButtonId button);
std::string placeholderPictureName(int page, ButtonId button);
std::string thumbnailPictureName(int page, ButtonId button);

// A title's subtitles: the folder of their pictures, spumux files and the film's text tracks
// ("subtitles-p1-b2/"); a text track taken from the film ("subtitles-p1-b2/track3.ass"), or
// a picture track's packets as ffprobe reports them ("subtitles-p1-b2/track3.json"); the
// spumux file of a physical subpicture stream ("subtitles-p1-b2/stream0.xml") and its cues'
// pictures ("subtitles-p1-b2/s0-0001.png"); and the title's video while its streams are added
// one by one, in two names used in turn ("title-p1-b2.step0.mpg", "title-p1-b2.step1.mpg").
std::string subtitleFolderName(int page, ButtonId button);
std::string subtitleTextName(int page, ButtonId button, int track);
std::string subtitlePacketsName(int page, ButtonId button, int track);
std::string subtitleSpumuxName(int page, ButtonId button, int stream);
std::string subtitlePictureName(int page, ButtonId button, int stream, int cue);
std::string subtitleStepVideoName(int page, ButtonId button, int step);

// Logs, relative to the kit: "../logs/title-p1-b2.log", "../logs/thumbnail-p1-b2.log",
// "../logs/page1-menu.log", "../logs/page1-spumux.log", "../logs/page1-spumux-letterbox.log",
// "../logs/dvdauthor.log", "../logs/iso.log".
std::string titleLogName(int page, ButtonId button);
std::string thumbnailLogName(int page, ButtonId button);
std::string menuLogName(int page);
std::string spumuxLogName(int page, SubpictureStream stream);
std::string subtitleTextLogName(int page, ButtonId button, int track);
std::string subtitleSpumuxLogName(int page, ButtonId button, int stream);
inline constexpr const char* kAuthorLog = "../logs/dvdauthor.log";
inline constexpr const char* kImageLog = "../logs/iso.log";

}  // namespace kestrel::dvd
