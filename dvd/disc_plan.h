#pragma once
// The third stage of `kestrel dvd`, its plan: the disc as a player navigates it. For every page
// the DVD buttons in their order, with the rectangles the disc stores, the links, the automatic
// actions and what each button does, and the titles that the numbered buttons play with their
// films, chapters, shapes and title sets. Pure computation over the pages' MenuDesigns, the
// options and what ffprobe said of the films; every problem found is returned with its kind
// (what it does to the run), before anything is written or run.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "analysis/design_frame.h"
#include "analysis/menu_design.h"
#include "dvd/disc_choice.h"
#include "dvd/dvd_request.h"
#include "dvd/film_options.h"
#include "dvd/kit_names.h"
#include "dvd/problems.h"
#include "dvd/size_model.h"
#include "dvd/title_media.h"

namespace kestrel::dvd {

// A titleset holds at most 99 menus and 99 titles (kMaxTitles).
inline constexpr int kMaxPages = 99;

// Directions in the order of spumux's and the record's words.
enum Direction { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

// What activating a button does. dvd/navigation.h turns it into the disc's commands.
struct PlayTitle {
    int title = 0;      // the disc's title (1-based)
    int chapter = 1;    // where it starts playing
};
struct ShowPage {
    int page = 0;       // the page N or P goes to, with its first button highlighted
};
struct PlayAll {};      // every title in turn (title 1, 2, ...), then back to the button
using ButtonAction = std::variant<PlayTitle, ShowPage, PlayAll>;

struct DiscButton {
    ButtonId id = kNoButton;          // the design's button
    std::string name;                 // its text name: "1" .. "34", "n", "p"
    Rect16 rect;                      // on the disc: columns left .. right and rows top .. bottom, inclusive
    Rect16 letterbox;                 // 16:9 pages: the highlight in the letterbox view, inclusive
    bool widenedTop = false;          // the top row moved up by one to an even row
    bool widenedBottom = false;       // the bottom row moved down by one to an odd row
    std::array<std::string, 4> links; // button names by Direction
    bool autoAction = false;          // activated as soon as it is highlighted
    ButtonAction action;
};

// The sound under a page: the first sound track of `file`, played from its start again
// whenever it ends, as long as the viewer stays.
struct MenuSound {
    std::string file;                 // absolute, UTF-8; "" a silent still page
    std::string option;               // the --menu-audio value that named it
    double seconds = 0;               // how long the page's video lasts (the sound, at most kMaxMenuSoundSeconds)
    bool cut = false;                 // the sound is longer and fades out at the end
    bool measured = true;             // false: its length was not read (--kit-only without ffprobe),
                                      // `seconds` is the most a page lasts, and the sound ends the video
};

struct DiscPage {
    int number = 0;                   // 1-based
    std::vector<DiscButton> buttons;  // DVD button 1, 2, ...: ascending ids, numbered first, then N, P
    MenuSound sound;

    // The DVD button number (1-based) of a design button; 0 when it is not on this page.
    int buttonNumber(ButtonId id) const;
};

// A button that plays a title, and where in it.
struct TitleButton {
    int page = 0;
    ButtonId button = kNoButton;
    int chapter = 1;
    std::optional<std::int64_t> startMs;   // the button's @TIME; nullopt: the film's start
    bool thumbnailArea = false;
};

// A sound stream of a title. A disc carries at most 8 (kMaxAudioStreams), AC-3 at 48 kHz
// here: 5.1 as 5.1 (448 kbit/s), stereo at 192 kbit/s, mono at 96; a film's AC-3 track at 48 kHz
// and a rate a disc allows is copied as it is.
inline constexpr int kMaxAudioStreams = 8;
inline constexpr int kSurroundKbps = 448;
inline constexpr int kMonoKbps = 96;
struct TitleAudio {
    int track = -1;              // the film's sound track (0:a:N); -1: silence
    std::string language;        // two-letter code; "" undetermined
    int channels = 2;
    int kbps = kStereoKbps;
    bool copy = false;
    std::string format = "ac3";  // as the disc declares it ("mp2" for a film used as it is)
    int sampleRate = 48000;      // Hz (a DVD's AC-3 and MPEG audio is at 48 kHz)
    bool ifAny = false;          // the track when the film has one, nothing otherwise (a film
                                 // not probed, with --kit-only)
};

// A subtitle stream of a title: one of the film's tracks, or a file given with --subtitles. A
// disc carries at most 32 subpicture streams; a 16:9 title's subtitles take two each (one for
// widescreen sets, one for 4:3 sets), so it carries at most 16.
inline constexpr int kMaxSubpictureStreams = 32;
struct TitleSubtitle {
    int track = -1;              // the film's subtitle track (0:s:N); -1: `file`
    std::string file;            // an external subtitle file, absolute
    SubtitleTrack::Kind kind = SubtitleTrack::Kind::Text;
    std::string language;        // two-letter code; "" undetermined
    bool forced = false;         // shown with subtitles off
};

struct DiscTitle {
    int number = 0;   // 1-based, in the order the buttons (by page, then button) first play them;
                      // the opening film comes last
    // The first button that plays it, which names its files in the kit; page 0 for the
    // opening film (--intro), which the disc plays before page 1.
    int page = 0;
    ButtonId button = kNoButton;
    bool intro = false;
    // What the title plays: the user's file, or a placeholder picture.
    bool placeholder = true;
    std::string file;             // the user's file, absolute and canonical, UTF-8
    std::string option;           // the --title or --intro value that named it, for messages
    MediaFacts media;             // what ffprobe said of the file (default for a placeholder,
                                  // or a film not probed with --kit-only)
    // Chapter points in milliseconds, sorted, the first 0: chapter n starts at chapterMs[n - 1].
    std::vector<std::int64_t> chapterMs{0};
    std::vector<TitleButton> buttons;   // every button that plays it, in page and button order
    bool wide = false;            // a 16:9 title (placeholders take the menus' aspect)
    int titleset = 1;             // the title set of its aspect
    int inSet = 1;                // its number within the title set
    // On the disc: a film that is DVD video already (and needs no chapters) goes on as it is,
    // where it is; the others are encoded at the plan's rates (0: the DVD target's own, when
    // nothing was probed).
    bool asIs = false;
    int videoKbps = 0;
    int audioKbps = kStereoKbps;  // all its audio streams together
    std::uint64_t plannedBytes = 0;
    std::vector<TitleAudio> audio{TitleAudio{}};
    std::vector<TitleSubtitle> subtitles;
    int onDisc = 0;               // its number among the disc's titles, as players count them
                                  // (title set by title set)
    double seconds() const { return placeholder ? double(kPlaceholderSeconds) : media.duration; }
};

// "--title 1:2=film.mkv", "--intro logo.mp4": the option that named a title, for messages.
std::string optionWords(const DiscTitle& title);

// The disc on its medium: the one video rate of every converted title, and what it all takes.
struct SizePlan {
    Medium medium = dvd5();
    bool planned = false;         // false when the films were not probed (--kit-only)
    RateChoice rates;
    double seconds = 0;           // every title together
};

// The disc, complete: made once by planDisc and only read afterwards.
struct DiscPlan {
    DesignFrame frame;            // the disc's standard and the menus' aspect
    std::vector<DiscPage> pages;
    std::vector<DiscTitle> titles;
    std::vector<TitleButton> playAll;   // the buttons that play every title (their thumbnails show title 1)
    SizePlan size;

    const DiscTitle& title(int number) const { return titles.at(std::size_t(number - 1)); }
    // The opening film; null when the disc has none.
    const DiscTitle* intro() const { return !titles.empty() && titles.back().intro ? &titles.back() : nullptr; }
    // The titles the buttons play (every title but the opening film).
    int buttonTitles() const { return int(titles.size()) - (intro() != nullptr ? 1 : 0); }
    // How many title sets the titles fill, and how many titles the title sets before
    // `titleset` hold together.
    int titlesets() const;
    int titlesBefore(int titleset) const;
};

// "1" .. "34", "n", "p": dvd/kit_names.h's buttonName.

// What the plan is made of.
struct DiscInputs {
    std::vector<MenuDesign> designs;   // the pages, page 1 first
    DesignFrame frame;                 // the disc's standard and the menus' aspect (chooseDiscFrame)
    TitleChoice choice;
    FilmPlan films;
    std::vector<MediaFacts> facts;     // one per film of `films`; default facts for a film not probed
    Medium medium = dvd5();
    std::vector<SubtitleOption> subtitles;   // --subtitles
    // --menu-audio, each with what ffprobe said of its file (default facts when not probed).
    struct Sound {
        MenuAudioRequest request;
        std::string file;                    // absolute and canonical
        MediaFacts facts;
    };
    std::vector<Sound> sounds;
    // --intro: the opening film, with its facts; no file for none.
    struct Intro {
        std::string file;                    // absolute and canonical; "" none
        std::string option;
        MediaFacts facts;
    } intro;
};

// The plan of the disc. Problems go to `problems`: a page without a button, a rectangle
// outside the frame, overlapping highlights or a contrast above 15 refuse the page; links to
// buttons that are not DVD buttons (absent, or M) point back at the button itself, N and P on
// a one-page disc lead back to the same page, rows that cannot be made even and films at the
// other standard's rate are warnings; more titles than a disc holds is a Usage problem (a
// Refused one when they are all placeholders).
//
// Every numbered button plays a title: one per film, one per button that plays a placeholder,
// numbered in the order the buttons first play them; each button starts at its chapter. Each
// title takes its film's shape (a placeholder or a film not probed takes the menus'); title
// set 1 holds the titles of title 1's shape, title set 2 the others. 16:9 menus get each
// button's letterbox rectangle.
//
// Every sound track of a film goes on the disc (up to 8), and every subtitle track Kestrel can
// carry with the --subtitles files for it (up to 32 streams), with their languages; what is
// left out is a warning that names it. A film's own chapter marks become its chapters unless
// --chapters names it (marks closer than half a second to another point are dropped, with a
// warning), and every:DURATION adds a point every so long. Titles of one shape and the same
// streams share a title set; title set 1 holds title 1's.
//
// --menu-audio gives a page its sound (a page's own value over an `all` one; a page that is not
// there is a Usage problem): the page's video lasts as long as the sound, at most
// kMaxMenuSoundSeconds (longer sound is cut with a fade and a warning), and repeats. --play-all
// buttons play titles 1, 2, ... in turn. --intro adds the opening film as the last title, in
// the title set of its shape and streams.
//
// Every converted title gets the one video rate that fills the medium (dvd/size_model.h): a
// disc that would need a rate below the floor is Refused, with the length that fits; menus
// alone larger than the medium are a Usage problem; a rate below kWarnKbps is a warning.
DiscPlan planDisc(const DiscInputs& inputs, Problems& problems);

}  // namespace kestrel::dvd
