#pragma once
// What a player finds on a disc: every menu page (a menu program chain with video) with its
// buttons as the navigation packets store them and the colours a viewer sees, read through
// the program chain's colour table; and a player that follows key presses with libdvdnav.

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

struct dvdnav_s;   // libdvdnav's navigator, dvdnav_t

namespace kestrel::dvdcheck {

// Every way reading or playing a disc can fail. The words the user reads come from
// failureText alone.
enum class Failure {
    NotADvd,                // the path cannot be opened as a DVD
    NoManagerInformation,   // VIDEO_TS.IFO is missing or unreadable
    NoTitlesetInformation,  // subject: the titleset's number
    MenuVideoUnopened,      // a menu's video file cannot be opened
    SectorUnreadable,       // subject: the sector
    NoNavigationPack,
    SubpictureUndecodable,
    NoSubpicture,
    NavigatorUnopened,      // libdvdnav cannot open the disc
    NavigatorError,         // reason: libdvdnav's own words
    NoMenuWaits,            // subject: how many blocks were played
    UnknownKey,             // subject: the key
    KeyRefused,             // subject: the key; reason: libdvdnav's own words
};

// The sentence for a failure, with its subject (a number, a key) and the library's reason.
std::string failureText(Failure failure, const std::string& subject = {}, const std::string& reason = {});

// One visible colour: red, green, blue (from the colour table's Y Cr Cb), a contrast 1 .. 15
// and how many pixels show it.
struct Shade {
    std::array<int, 3> rgb{};
    int contrast = 0;
    long pixels = 0;
};

enum State { kNormal = 0, kSelect = 1, kActive = 2 };

struct Button {
    int number = 0;                        // 1-based
    int left = 0, top = 0, right = 0, bottom = 0;   // inclusive
    int up = 0, down = 0, leftLink = 0, rightLink = 0;
    bool autoAction = false;
    int colorSet = 0;                      // 1 .. 3
    std::array<std::vector<Shade>, 3> shades;   // inside the rectangle, by State
};

// How a player shows a menu: a 4:3 picture as it is; a 16:9 one on a widescreen set as it
// is, on a 4:3 set letterboxed or panned and scanned.
enum class Display { None, FourThree, Wide };   // the set's aspect; None: report no view

// The video of one domain (the manager's menus, a titleset's menus or its titles).
struct Domain {
    std::string name;                 // "video manager menus", "titleset 1 titles", ...
    int titleset = 0;                 // 0: the video manager
    bool menus = true;
    bool video = true;                // false: menus of no menu video, whose attributes mean nothing
    bool pal = false;
    int width = 720, height = 480;
    bool wide = false;                // 16:9
    bool letterbox = false;           // a 16:9 picture may be letterboxed on a 4:3 set
    bool panScan = false;             // ... or panned and scanned
    int subpictureStreams = 0;
    // The sound and subtitle streams a title set's titles have (the titles domain only).
    struct Audio {
        std::string format;           // "AC-3", "MPEG", "LPCM", "DTS"
        int channels = 0;
        int rate = 48000;
        std::string language;         // two letters; "" undetermined
    };
    std::vector<Audio> audio;
    std::vector<std::string> subpictureLanguages;   // by logical stream; "" undetermined
};

// A logical subpicture stream of a program chain: the physical stream shown in each mode;
// -1 where the chain names none.
struct SubpictureStream {
    int number = 0;   // 1-based
    int fourThree = -1, wide = -1, letterbox = -1, panScan = -1;
};

// The highlight information holds one, two or three groups of buttons, each for one way of
// showing the picture (a group's display type: 0 for 4:3, else bits for the 16:9 modes).
struct ButtonGroup {
    int number = 0;      // 1-based
    int displayType = 0;
    std::vector<Button> buttons;   // rectangles, links and automatic actions; no shades
};

// The way of showing a page that a set with `display` chooses: its mode, the physical
// subpicture stream and the button group.
struct View {
    std::string mode;    // "4:3", "widescreen", "letterbox", "pan-scan"
    int stream = -1;
    int group = 1;
};

// Names a group's display type: "4:3", "widescreen", "letterbox", "pan-scan", or a list.
std::string displayTypeName(int displayType);

struct Page {
    int number = 0;           // 1-based, in disc order: the manager's menus, then titleset 1's, ...
    int titleset = 0;         // 0: the video manager
    int menu = 0;             // the program chain's number in its menu table
    std::string entry;        // "root", "title", ... or ""
    std::vector<Button> buttons;
    std::vector<Shade> normal;            // the whole subpicture in the Normal state
    std::vector<SubpictureStream> streams;
    std::vector<ButtonGroup> groups;      // group 1's buttons are also `buttons`
    std::string problem;                  // why the buttons or the subpicture could not be read
    long lengthMs = 0;                    // the program chain's playback time
    // What the page does when its video has played: waits (a still kept until a key), repeats
    // (plays again from its start) or goes on elsewhere.
    enum class End { Waits, Repeats, GoesOn };
    End end = End::Waits;
    int stillSeconds = 0;                 // how long its picture stays when played (the chain's
                                          // or a cell's still time, the longest); 255 until a key
};

// "waits", "repeats", "goes on".
std::string endName(Page::End end);

// A title as the disc's table of titles and its title set's program chains give it: where
// each chapter starts, from the playback times of the cells before the chapter's first cell.
struct Title {
    int number = 0;                     // 1-based, on the disc
    int titleset = 0;
    int inSet = 0;                      // its number within the title set
    std::vector<long> chapterStartsMs;  // chapter n starts at chapterStartsMs[n - 1]
    long lengthMs = 0;
    std::vector<SubpictureStream> subpictures;   // its first program chain's, by logical stream
    // Each physical subpicture stream's pictures, and how many are forced (shown with subtitles
    // off), read from its first program chain's video when that is at most kMaxPictureSectors.
    struct Pictures {
        int stream = 0;   // physical, 0 .. 31
        int count = 0;
        int forced = 0;
    };
    bool picturesRead = false;
    std::vector<Pictures> pictures;
};
inline constexpr std::uint32_t kMaxPictureSectors = 131072;   // 256 MiB

struct Disc {
    std::string path;
    std::uint64_t bytes = 0;            // the image's size, or the disc folders' files together
    std::vector<Title> titleList;       // every title of the disc's table of titles
    std::vector<Domain> domains;
    std::vector<Page> pages;
};

// A cell's or program chain's playback time (hours, minutes, seconds as BCD; the top two bits
// of the last byte the frame rate, 1 for 25 and 3 for 29.97, the rest the frames as BCD) in
// milliseconds.
long playbackMs(unsigned hour, unsigned minute, unsigned second, unsigned frames);

// The media (core/media.h) that hold a disc of `bytes`: "DVD-5", "DVD-9", smallest first.
std::vector<std::string> mediaHolding(std::uint64_t bytes);

// The domain of a page's menus; null when the disc has none for it.
const Domain* menuDomain(const Disc& disc, const Page& page);

// What a set of aspect `display` shows of `page` in `domain`: a 4:3 picture in 4:3 mode; a
// 16:9 one as widescreen on a 16:9 set, and on a 4:3 set letterboxed unless the disc permits
// pan-scan alone. The group is the first whose display type holds the mode (group 1 if none).
View viewOf(const Page& page, const Domain& domain, Display display);

// Reads the menus of the disc at `path` (a folder holding VIDEO_TS, VIDEO_TS itself, or an
// image). False, with `error`, when it cannot be opened as a DVD.
bool readDisc(const std::string& path, Disc& disc, std::string& error);

// The colour table's Y Cr Cb (0x00YYCrCb) as red, green, blue.
std::array<int, 3> rgbOfYCrCb(unsigned entry);

// Where the player is after a step.
struct PlayerState {
    bool stopped = false;
    bool playing = false;         // a title plays (the step ended before it did)
    int page = 0;                 // the disc's page number; 0 when not at a menu
    int button = 0;               // the highlighted button
    bool viewed = false;          // a display was set: `view` and `rectangle` hold
    View view;
    Button rectangle;             // the highlighted button in the view's group
    std::vector<int> titles;      // titles played during the step, in order
    std::vector<int> chapters;    // for each of them, the chapter where it started playing
    std::vector<std::string> audioLanguages;      // for each of them, the sound stream's language
    std::vector<std::string> subtitleLanguages;   // ... and the subtitle stream's ("" none chosen)
    // ... and with subtitles off, the stream chosen, whose forced pictures show ("" when
    // subtitles show or none is chosen)
    std::vector<std::string> forcedLanguages;
    int repeats = 0;              // how often a page started again from its beginning
    // Of the time waited at a page that plays: how long its picture stood still (a still
    // time), showed no buttons or skipped in its own clock, in milliseconds.
    long pauseMs = 0;
};

// Follows key presses like a player: starts at the first play and plays until a menu shows its
// buttons or a title starts (an opening film); after each key it plays on until a menu shows
// its buttons (titles play to their end) or the disc stops. A menu with sound shows its buttons
// while it plays; time passes in it only with `wait`.
class Player {
public:
    explicit Player(const Disc& disc);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool open(const std::string& path, std::string& error);
    // The set the player is connected to; None: libdvdnav's own choices, nothing reported.
    void setDisplay(Display display) { display_ = display; }
    // Plays from the first play. False, with `error`, when no menu is reached.
    bool start(PlayerState& state, std::string& error);
    // "up", "down", "left", "right", "activate", "select N", "activate then menu" (the
    // button, then the remote's menu key as soon as a title plays), or the remote's "menu"
    // and "title" keys.
    bool press(const std::string& step, PlayerState& state, std::string& error);
    // Lets the disc play on for `ms` milliseconds of its own time, as a viewer who presses
    // nothing: a page with sound plays (and repeats), a title plays on, a still page waits.
    bool wait(long ms, PlayerState& state, std::string& error);
    // The remote's audio and subtitle keys: stream `number` (1-based) of the titles played from
    // now on, subtitles shown. libdvdnav has no call for these keys; they run the command a
    // player's keys run, and libdvdnav's own state then says which stream plays.
    void chooseAudio(int number) { audio_ = number; }
    void chooseSubtitle(int number) { subtitle_ = number; }

private:
    // How long run() plays: until a menu shows its buttons; until then or a title plays; or
    // for a length of the disc's time.
    enum class Until { Menu, MenuOrTitle, Time };
    // Plays as `until` says (`ms` for Until::Time); the titles played go into `state`.
    bool run(PlayerState& state, std::string& error, Until until, long ms = 0);
    // The page of the menu program chain playing now, into `state` with its highlight.
    void atMenu(PlayerState& state);
    int pageOf(int titleset, int menu) const;
    // The streams asked for, set as a title starts, as the remote's keys set them.
    void chooseStreams();
    void see(PlayerState& state);
    const ButtonGroup* groupInView() const;

    struct CloseNavigator {
        void operator()(dvdnav_s* navigator) const;
    };

    const Disc& disc_;
    std::unique_ptr<dvdnav_s, CloseNavigator> nav_;
    int titleset_ = 0;
    Display display_ = Display::None;
    int group_ = 1;                // the button group of the page waiting, by the display
    int page_ = 0;
    int audio_ = 0;                // the streams asked for with the remote's keys; 0 none
    int subtitle_ = 0;
};

}  // namespace kestrel::dvdcheck
