/*
 * Turns the pages' designs, the chosen films and what was measured of them into one DiscPlan,
 * without writing anything. planDisc passes the same two vectors, pages and titles, through a
 * chain of steps, and each step fills in fields that later ones read. A title's number is its
 * place in the titles vector plus one, and buttons refer to titles by that number, so the vector
 * must not be reordered. Faults do not stop the chain, apart from too many pages: they are added
 * to `problems` with a kind, and the caller gets the plan together with them.
 */
#include "dvd/disc_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <filesystem>

#include "imaging/file_spec.h"
#include "screen/highlights.h"
#include "screen/page_screen.h"

#include <system_error>

namespace kestrel::dvd {

namespace {

// In the order of the `targets` array in planPages, which is also the order of DiscButton's links;
// the three must change together.
const char* const kDirectionWords[] = {"up", "down", "left", "right"};
// Indexed by the first index of a design's stateContrast.
const char* const kStateWords[] = {"Normal", "Select", "Active"};

// M and the ids after it are no disc buttons; the numbered buttons, N and P come before it.
bool isDiscButton(ButtonId id) { return id < kButtonMain; }

// The edges belong to the rectangles, hence <=: columns 10 to 20 and 20 to 30 share column 20 and
// overlap, while 10 to 19 and 20 to 30 do not (given that their rows meet).
bool overlaps(const Rect16& a, const Rect16& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

std::string rectWords(const Rect16& r)
{
    return "columns " + std::to_string(r.left) + " to " + std::to_string(r.right) + ", rows " +
           std::to_string(r.top) + " to " + std::to_string(r.bottom);
}

std::string pageWords(int page) { return "page " + std::to_string(page); }

std::string buttonWords(ButtonId id) { return buttonNames(id).displayName; }

void add(Problems& problems, ProblemKind kind, std::string text)
{
    problems.push_back(Problem{kind, std::move(text)});
}

// Moves odd top rows up and even bottom rows down by one, so that a highlight covers whole
// pairs of interlaced lines, wherever that stays inside the frame and overlaps no other
// button. What cannot be widened is a warning.
void widenToEvenRows(DiscPage& page, int frameHeight, Problems& problems)
{
    // The rectangles are widened together in a vector of their own, since each one's room depends
    // on the others, and are then copied back by index.
    std::vector<Rect16> rects;
    for (const DiscButton& button : page.buttons) {
        rects.push_back(button.rect);
    }
    const std::vector<screen::Widening> widened = screen::widenToEvenRows(rects, frameHeight);
    for (std::size_t i = 0; i < page.buttons.size(); ++i) {
        DiscButton& button = page.buttons[i];
        button.rect = rects[i];
        button.widenedTop = widened[i].top;
        button.widenedBottom = widened[i].bottom;
        std::string rows;
        // Both edge rows belong to the highlight, so whole line pairs mean an even top and an odd
        // bottom: rows 11 to 20 become 10 to 21, six pairs. An odd top or an even bottom that is
        // still here is one that could not be moved.
        if (button.rect.top % 2 != 0) {
            rows = "its top row " + std::to_string(button.rect.top) + " is odd";
        }
        if (button.rect.bottom % 2 == 0) {
            rows += (rows.empty() ? "its bottom row " : " and its bottom row ") +
                    std::to_string(button.rect.bottom) + " is even";
        }
        if (!rows.empty()) {
            add(problems, ProblemKind::Warning,
                pageWords(page.number) + ": " + buttonWords(button.id) + "'s highlight: " + rows +
                    ", and one more row would overlap another button or leave the frame; on "
                    "interlaced television sets the highlight's edge flickers there");
        }
    }
}

}  // namespace

// The number is the button's place on its page, not its id: on a page with the ids 0, 2 and 5, id
// 5 is button 3. 0 means that the page does not have the button, which planPages uses as its test
// for links.
int DiscPage::buttonNumber(ButtonId id) const
{
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].id == id) {
            return int(i) + 1;
        }
    }
    return 0;
}

int DiscPlan::titlesets() const
{
    // Starts at 1 because title set 1 exists even without titles: it goes with the menus.
    int sets = 1;
    for (const DiscTitle& title : titles) {
        sets = std::max(sets, title.titleset);
    }
    return sets;
}

int DiscPlan::titlesBefore(int titleset) const
{
    // Titles of different sets can be mixed in the vector, so they are counted by their set and
    // not by their position. The result means something only after placeTitleSets.
    return int(std::count_if(titles.begin(), titles.end(),
                             [titleset](const DiscTitle& t) { return t.titleset < titleset; }));
}

namespace {

// The pages' buttons, their rectangles (checked, widened to whole line pairs) and links, and
// the pages N and P go to.
std::vector<DiscPage> planPages(const std::vector<MenuDesign>& pages, Problems& problems)
{
    std::vector<DiscPage> planned;
    const int pageCount = int(pages.size());
    bool hasNextOrPrevious = false;

    for (int index = 0; index < pageCount; ++index) {
        const MenuDesign& design = pages[std::size_t(index)];
        const DesignFrame& frame = design.frame;
        DiscPage page;
        page.number = index + 1;
        const std::string where = pageWords(page.number);

        // Going through the ids in order fixes the order of page.buttons, and with it what
        // buttonNumber returns. A region without area means that the page does not have that
        // button.
        for (ButtonId id = 0; id < kButtonMain; ++id) {
            const Rect16& r = design.buttonRegions.rects[id];
            if (!rectHasArea(r)) {
                continue;
            }
            DiscButton button;
            button.id = id;
            button.name = buttonName(id);
            button.rect = r;
            if (id == kButtonNext || id == kButtonPrev) {
                hasNextOrPrevious = true;
                const int p = page.number;
                // Pages wrap around at both ends. With 3 pages, N on page 3 gives 3 % 3 + 1 = 1,
                // and P on page 1 gives (1 + 3 - 2) % 3 + 1 = 3. With a single page both give 1.
                button.action = ShowPage{id == kButtonNext ? p % pageCount + 1 : (p + pageCount - 2) % pageCount + 1};
            }
            page.buttons.push_back(button);
        }
        if (page.buttons.empty()) {
            add(problems, ProblemKind::Refused,
                where + " has no button: a menu page needs at least one numbered button, N or "
                        "P (M is not a DVD button)");
        }

        // Cleared when a rectangle leaves the frame or overlaps another. Such a page is refused
        // anyway, and widening counts on rectangles that are inside and apart.
        bool placed = true;
        for (const DiscButton& button : page.buttons) {
            const Rect16& r = button.rect;
            // Right and bottom are the last column and row covered, so in a frame 720 wide the
            // largest right edge is 719.
            if (r.left < 0 || r.top < 0 || r.right > frame.width - 1 || r.bottom > frame.height - 1) {
                add(problems, ProblemKind::Refused,
                    where + ": " + buttonWords(button.id) + "'s highlight (" + rectWords(r) +
                        ") reaches outside the " + std::to_string(frame.width) + " x " +
                        std::to_string(frame.height) + " frame");
                placed = false;
            }
        }
        for (std::size_t i = 0; i < page.buttons.size(); ++i) {
            for (std::size_t j = i + 1; j < page.buttons.size(); ++j) {
                if (overlaps(page.buttons[i].rect, page.buttons[j].rect)) {
                    add(problems, ProblemKind::Refused,
                        where + ": the highlights of " + buttonWords(page.buttons[i].id) + " (" +
                            rectWords(page.buttons[i].rect) + ") and " +
                            buttonWords(page.buttons[j].id) + " (" +
                            rectWords(page.buttons[j].rect) +
                            ") overlap; a player cannot tell them apart");
                    placed = false;
                }
            }
        }
        // A DVD stores a contrast in four bits, so 15 is the largest that fits.
        for (int state = 0; state < 3; ++state) {
            for (int slot = 0; slot < 4; ++slot) {
                const int contrast = design.stateContrast[state][slot];
                if (contrast > 15) {
                    add(problems, ProblemKind::Refused,
                        where + ": the " + kStateWords[state] + " contrast of slot " +
                            std::to_string(slot) + " is " + std::to_string(contrast) +
                            "; a contrast is 0 to 15 (set it in the settings dialog or in "
                            "GP1.txt)");
                }
            }
        }
        if (placed) {
            widenToEvenRows(page, frame.height, problems);
        }

        // Links need a pass of their own after the page's buttons are complete: buttonNumber would
        // not find a button that had yet to be added.
        for (DiscButton& button : page.buttons) {
            const NavLinks& nav = design.navLinks[button.id];
            const ButtonId targets[4] = {nav.up, nav.down, nav.left, nav.right};
            for (int d = 0; d < 4; ++d) {
                const ButtonId target = targets[d];
                if (isDiscButton(target) && page.buttonNumber(target) != 0) {
                    button.links[std::size_t(d)] = buttonName(target);
                    continue;
                }
                // A link without a usable target leads back to its own button, so the highlight
                // stays put. If button 1 links right to button 2 and the page has no button 2,
                // button 1 gets itself as its right link and a warning names button 2.
                button.links[std::size_t(d)] = button.name;
                const std::string why =
                    target == kButtonMain ? "M, which is not a DVD button"
                    : target < kButtonMain ? buttonWords(target) + ", which the page does not have"
                                           : "no button";
                add(problems, ProblemKind::Warning,
                    where + ": " + buttonWords(button.id) + "'s link " + kDirectionWords[d] +
                        " leads to " + why + "; it stays on " + buttonWords(button.id));
            }
            const ButtonId action = design.autoAction[button.id];
            // The plan keeps only whether the button acts by itself. A design that names another
            // button here still gives an automatic action, on this button, with a warning.
            button.autoAction = action != kNoButton;
            if (button.autoAction && action != button.id) {
                add(problems, ProblemKind::Warning,
                    where + ": " + buttonWords(button.id) + "'s automatic action names " +
                        buttonWords(action) + "; on a disc a button can only act itself, so " +
                        buttonWords(button.id) + " acts when it is highlighted");
            }
        }
        planned.push_back(std::move(page));
    }
    if (pageCount == 1 && hasNextOrPrevious) {
        add(problems, ProblemKind::Warning,
            "the disc has one page: N and P lead back to it, with its first button highlighted");
    }
    return planned;
}

// The titles: one per film, one per button that plays a placeholder, numbered in the order
// the buttons first play them; each numbered button's action plays its title from its chapter.
std::vector<DiscTitle> planTitles(std::vector<DiscPage>& pages, const DiscInputs& in, Problems& problems)
{
    std::vector<DiscTitle> titles;
    // Lets several buttons share a film: the first one makes the title, and the later ones find
    // its number here.
    std::map<int, int> titleOfFilm;   // film (1-based) -> title number
    std::map<std::pair<int, int>, const ButtonPlayback*> playbacks;   // page, button (1-based)
    for (const ButtonPlayback& playback : in.films.buttons) {
        // playback.button counts from 1 while a ButtonId counts from 0, so the lookup below adds 1
        // to the id.
        playbacks[{playback.page, playback.button}] = &playback;
    }
    for (DiscPage& page : pages) {
        const MenuDesign& design = in.designs.at(std::size_t(page.number - 1));
        for (DiscButton& button : page.buttons) {
            // N and P keep the ShowPage action that planPages gave them.
            if (button.id >= kButtonNext) {
                continue;
            }
            TitleButton played{page.number, button.id, 1, std::nullopt,
                               rectHasArea(design.thumbnailRegions.rects[button.id])};
            // A play-all button has no title of its own; planDisc gathers these buttons once the
            // titles are known.
            if (in.choice.playAll.count({page.number, button.id}) != 0) {
                button.action = PlayAll{};
                continue;
            }
            const auto chosen = in.choice.chosen.find({page.number, button.id});
            const auto playback = playbacks.find({page.number, int(button.id) + 1});
            int number = 0;
            // A button needs both a choice and a playback to play a film. Without either it gets a
            // placeholder, a new one each time: two such buttons make two titles.
            if (chosen == in.choice.chosen.end() || playback == playbacks.end()) {
                DiscTitle title;
                title.number = int(titles.size()) + 1;
                title.page = page.number;
                title.button = button.id;
                titles.push_back(title);
                number = title.number;
            } else {
                const int filmIndex = playback->second->title;
                played.chapter = playback->second->chapter;
                played.startMs = chosen->second.startMs;
                auto known = titleOfFilm.find(filmIndex);
                if (known == titleOfFilm.end()) {
                    const Film& film = in.films.films.at(std::size_t(filmIndex - 1));
                    DiscTitle title;
                    title.number = int(titles.size()) + 1;
                    title.page = page.number;
                    title.button = button.id;
                    title.placeholder = false;
                    title.file = film.file;
                    title.option = chosen->second.option;
                    title.chapterMs = film.chapterMs;
                    // The facts can be fewer than the films when nothing was probed. The title's
                    // media then stays as it was made, and later steps take it for a film not
                    // read.
                    if (std::size_t(filmIndex - 1) < in.facts.size()) {
                        title.media = in.facts[std::size_t(filmIndex - 1)];
                    }
                    titles.push_back(std::move(title));
                    // After the push the vector's size is the new title's number.
                    known = titleOfFilm.emplace(filmIndex, int(titles.size())).first;
                }
                number = known->second;
            }
            // The title is looked up by number again here; a reference kept from above would not
            // survive a push_back that moves the vector.
            titles.at(std::size_t(number - 1)).buttons.push_back(played);
            button.action = PlayTitle{number, played.chapter};   // its chapter: planChapters
        }
    }
    // The opening film goes last, so it shifts no number that a button already uses. It makes a
    // title of its own even when a button plays the same file, and it has no buttons.
    if (!in.intro.file.empty()) {
        DiscTitle intro;
        intro.number = int(titles.size()) + 1;
        intro.intro = true;
        intro.placeholder = false;
        intro.file = in.intro.file;
        intro.option = in.intro.option;
        intro.media = in.intro.facts;
        titles.push_back(std::move(intro));
    }
    // Checked once everything is added, so the opening film counts towards the limit. With no film
    // at all the pages themselves have too many buttons, which is Refused; otherwise the choice of
    // films can be changed, which is Usage.
    if (int(titles.size()) > kMaxTitles) {
        const std::size_t films = in.films.films.size() + (in.intro.file.empty() ? 0 : 1);
        const std::size_t placeholders = titles.size() - films;
        add(problems, films == 0 ? ProblemKind::Refused : ProblemKind::Usage,
            films == 0 ? "the pages have " + std::to_string(titles.size()) + " numbered buttons; a disc holds at most " +
                             std::to_string(kMaxTitles) + " titles"
                       : "the disc would hold " + std::to_string(titles.size()) + " titles (" + std::to_string(films) +
                             " films and " + std::to_string(placeholders) + " placeholders); a disc holds at most " +
                             std::to_string(kMaxTitles) + ": give the buttons fewer different films");
    }
    return titles;
}

// Each title's shape, from its film or, for a placeholder or a film not probed, the menus'
// aspect; a film at the other standard's frame rate gets a warning. Title set 1 holds the
// titles of title 1's shape, title set 2 the others.
void shapeTitles(std::vector<DiscTitle>& titles, const DesignFrame& disc, Problems& problems)
{
    for (DiscTitle& title : titles) {
        const MediaFacts& f = title.media;
        // The shape set here decides in planStreams how many subtitles fit, in placeTitleSets
        // which titles go together, and in planSize how much the subtitles take.
        title.wide = title.placeholder || !f.readable ? disc.aspect == DisplayAspect::Wide16x9 : f.wide;
        // A rate that belongs to neither standard leaves rateStandard empty and gives no warning.
        if (!title.placeholder && f.rateStandard && *f.rateStandard != disc.standard) {
            add(problems, ProblemKind::Warning,
                optionWords(title) + ": " + title.file + " runs at " + f.rate + " frames per second, a " +
                    standardName(*f.rateStandard) + " rate; the " + standardName(disc.standard) +
                    " disc plays it converted to " + (disc.standard == VideoStandard::Pal ? "25" : "29.97") +
                    " frames per second, which makes motion less smooth");
        }
    }
}

// "tracks 9 (de) and 10", "track 3".
std::string trackList(const std::vector<std::pair<int, std::string>>& tracks)
{
    std::string text = tracks.size() == 1 ? "track " : "tracks ";
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // Separators go before the later entries, " and " before the last: 3, 9 (de) and 10 read
        // "tracks 3, 9 (de) and 10".
        text += (i == 0 ? "" : i + 1 == tracks.size() ? " and " : ", ") + std::to_string(tracks[i].first) +
                (tracks[i].second.empty() ? "" : " (" + tracks[i].second + ")");
    }
    return text;
}

// Every sound track of each film up to the disc's limit, and its subtitle tracks with the files
// given for it; what is left out is a warning.
void planStreams(std::vector<DiscTitle>& titles, const std::vector<SubtitleOption>& options, Problems& problems)
{
    for (DiscTitle& title : titles) {
        // A film that is DVD video already goes on as it is, where it is, unless it needs
        // chapters or subtitles added, or its path ends in '|', which dvdauthor would take for
        // a command to run.
        const bool extraSubtitles = std::any_of(options.begin(), options.end(), [&title](const SubtitleOption& o) {
            return !title.placeholder && filmKey(o.file) == title.file;
        });
        // A single chapter point means that nothing was added to the film's start, so planChapters
        // has to be done by now. If the film were passed on as it is with more points, they would
        // have no place in it.
        title.asIs = !title.placeholder && title.media.dvdReady && title.chapterMs.size() == 1 && !extraSubtitles &&
                     !title.file.empty() && title.file.back() != '|';
        title.audio.clear();
        const std::vector<AudioTrack>& tracks = title.media.audio;
        std::vector<std::pair<int, std::string>> leftOut;
        for (const AudioTrack& track : tracks) {
            // This test comes before the one for the limit, so a track that cannot be converted
            // does not use up one of the disc's sound streams.
            if (track.codec.empty() || track.codec == "none") {
                add(problems, ProblemKind::Warning,
                    optionWords(title) + ": sound track " + std::to_string(track.index + 1) + " of " +
                        title.file + " is of a kind nothing converts; it is left out");
                continue;
            }
            if (int(title.audio.size()) == kMaxAudioStreams) {
                leftOut.emplace_back(track.index + 1, track.language);
                continue;
            }
            TitleAudio audio;
            audio.track = track.index;
            audio.language = track.language;
            // A track is copied when the whole film is, or when it is AC-3 at 48 kHz with a known
            // bit rate within the limit and at most six channels. A bit rate of 0 means that it is
            // not known, and such a track is converted.
            audio.copy = title.asIs || (track.codec == "ac3" && track.sampleRate == 48000 && track.bitRate > 0 &&
                                        track.bitRate <= kSurroundKbps * 1000 && track.channels <= 6);
            if (title.asIs) {
                audio.format = track.codec;
            }
            if (audio.copy && track.sampleRate > 0) {
                audio.sampleRate = track.sampleRate;
            }
            // Tracks with more channels are mixed down to six: eight channels are planned as 6, at
            // kSurroundKbps. A copied track keeps its own rate, so 448000 bits per second become
            // 448.
            audio.channels = std::min(track.channels, 6);
            audio.kbps = audio.copy ? track.bitRate / 1000
                         : audio.channels == 1 ? kMonoKbps
                         : audio.channels == 2 ? kStereoKbps
                                               : kSurroundKbps;
            title.audio.push_back(audio);
        }
        if (!leftOut.empty()) {
            add(problems, ProblemKind::Warning,
                optionWords(title) + ": " + title.file + " has " + std::to_string(tracks.size()) +
                    " sound tracks and a disc carries " + std::to_string(kMaxAudioStreams) + ": " + trackList(leftOut) +
                    " are left out");
        }
        // A placeholder counts as probed because there is no film to ask about; it goes on to the
        // silent track below.
        const bool probed = title.placeholder || title.media.readable;
        if (!probed) {
            // Not probed (--kit-only): the first sound track, when there is one, as stereo.
            TitleAudio first;
            first.track = 0;
            // Nothing is known of the film's sound, so the track is marked as one that may be
            // missing.
            first.ifAny = true;
            title.audio.push_back(first);
            add(problems, ProblemKind::Warning,
                optionWords(title) + ": with --kit-only " + title.file +
                    " is not read, so build.sh gives its title the film's first sound track as stereo AC-3; its "
                    "other sound tracks, its own subtitles and its chapter marks are left out (build without "
                    "--kit-only to keep them)");
        }
        if (title.audio.empty()) {
            title.audio.push_back(TitleAudio{});   // silence: a title without sound has a track all the same
        }
        // The sum of all tracks, not the largest: they lie side by side in the stream, and each
        // takes its share of the disc.
        title.audioKbps = 0;
        for (const TitleAudio& audio : title.audio) {
            title.audioKbps += audio.kbps;
        }

        title.subtitles.clear();
        if (title.placeholder) {
            continue;
        }
        // The film's own subtitle tracks go in before the files given with it, so when the limit
        // cuts the list, the files are the first to go.
        for (const SubtitleTrack& track : title.media.subtitles) {
            if (track.kind == SubtitleTrack::Kind::Other) {
                add(problems, ProblemKind::Warning,
                    optionWords(title) + ": subtitle track " + std::to_string(track.index + 1) + " of " +
                        title.file + " is " + track.codec + ", which Kestrel cannot put on a disc; it is left out");
                continue;
            }
            title.subtitles.push_back(TitleSubtitle{track.index, {}, track.kind, track.language, track.forced});
        }
        for (const SubtitleOption& option : options) {
            if (filmKey(option.file) == title.file) {
                // Track -1 marks a subtitle that comes from a file of its own; checkInputs goes by
                // it to find the files the build reads.
                title.subtitles.push_back(TitleSubtitle{-1, filmKey(option.subtitleFile), SubtitleTrack::Kind::Text,
                                                        option.language, false});
            }
        }
        // On a 16:9 title each subtitle takes two subpicture streams, one for wide screens and one
        // for letterboxed ones, so half as many fit. planSize doubles their rate for the same
        // reason.
        const std::size_t most = std::size_t(title.wide ? kMaxSubpictureStreams / 2 : kMaxSubpictureStreams);
        if (title.subtitles.size() > most) {
            std::vector<std::pair<int, std::string>> dropped;
            // The numbers given are places in the title's joined list, tracks and files together,
            // counted from 1. The warning has to be made before the resize, which removes the
            // languages it names.
            for (std::size_t i = most; i < title.subtitles.size(); ++i) {
                dropped.emplace_back(int(i + 1), title.subtitles[i].language);
            }
            add(problems, ProblemKind::Warning,
                optionWords(title) + ": " + title.file + " has " + std::to_string(title.subtitles.size()) +
                    " subtitle tracks and " + (title.wide ? "a 16:9 title carries " : "a title carries ") +
                    std::to_string(most) + ": " + trackList(dropped) + " are left out");
            title.subtitles.resize(most);
        }
    }
}

// The chapters of each film: its points, every:DURATION's, and its own marks unless --chapters
// named it; then each button's chapter, and its action.
void planChapters(std::vector<DiscTitle>& titles, std::vector<DiscPage>& pages, const FilmPlan& films,
                  Problems& problems)
{
    for (DiscTitle& title : titles) {
        if (title.placeholder) {
            continue;
        }
        // The opening film is normally not among the films, so `film` may be the end; both uses
        // below test for that.
        const auto film = std::find_if(films.films.begin(), films.films.end(),
                                       [&title](const Film& f) { return f.file == title.file; });
        const std::int64_t lengthMs = std::int64_t(title.media.duration * 1000.0);
        std::vector<std::int64_t>& points = title.chapterMs;
        // Tells whether a point lies too close to one already taken, on either side. Two points
        // exactly kMinChapterGapMs apart are both kept.
        const auto near = [&points](std::int64_t at) {
            return std::any_of(points.begin(), points.end(),
                               [at](std::int64_t p) { return std::llabs(p - at) < kMinChapterGapMs; });
        };
        if (film != films.films.end() && film->everyMs && lengthMs > 0) {
            // A film of 15 minutes with a chapter every 5 gets points at 300000 and 600000 ms;
            // 900000 is its end and falls out, as does any point within the smallest gap before
            // the end. The step must be above 0, or the loop would not move on. Without a measured
            // length there is no end to stop at, so the loop is not entered.
            for (std::int64_t at = *film->everyMs; at < lengthMs - kMinChapterGapMs; at += *film->everyMs) {
                if (!near(at)) {
                    points.push_back(at);
                }
            }
            std::sort(points.begin(), points.end());
            if (int(points.size()) > kMaxChaptersPerTitle) {
                add(problems, ProblemKind::Usage,
                    "--chapters every:" + formatTime(*film->everyMs) + " gives " + title.file + " " +
                        std::to_string(points.size()) + " chapters; a title holds at most " +
                        std::to_string(kMaxChaptersPerTitle) + ": give a longer time");
                // The build is refused by the problem just added; the cut keeps the list within
                // what the following steps expect.
                points.resize(std::size_t(kMaxChaptersPerTitle));
            }
        }
        if (film != films.films.end() && !film->pointsGiven) {
            std::int64_t last = 0;
            for (const std::int64_t mark : title.media.chapterMarksMs) {
                // A mark at 0 is the start, which is a chapter already. When the length is not
                // known, no mark is dropped for being near the end.
                if (mark <= 0 || (lengthMs > 0 && mark >= lengthMs - kMinChapterGapMs)) {
                    continue;
                }
                if (near(mark)) {
                    // `last` is the latest mark that was taken and only chooses the wording: the
                    // neighbour is named when it is that mark, and is "another chapter" when the
                    // point came from elsewhere.
                    add(problems, ProblemKind::Warning,
                        title.file + ": its chapter mark at " + formatTime(mark) + " is less than half a second from " +
                            (mark - last < kMinChapterGapMs ? "the one at " + formatTime(last) : "another chapter") +
                            ", where a disc's chapter cannot start; it is left out");
                    continue;
                }
                if (int(points.size()) == kMaxChaptersPerTitle) {
                    add(problems, ProblemKind::Warning,
                        title.file + " has more chapter marks than the " + std::to_string(kMaxChaptersPerTitle) +
                            " chapters a title holds; those from " + formatTime(mark) + " on are left out");
                    // Stopping here, with the warning's "from ... on", relies on the marks coming
                    // in rising order.
                    break;
                }
                points.push_back(mark);
                last = mark;
                std::sort(points.begin(), points.end());
            }
        }
        for (TitleButton& button : title.buttons) {
            const std::int64_t start = button.startMs.value_or(0);
            // The chapter is the number of points before the button's start, plus one. With points
            // at 0, 300000 and 600000, a start at 300000 gives chapter 2 and no start gives
            // chapter 1. It must be worked out after the marks are in: a button at 600000 is
            // chapter 2 while the points are 0 and 600000, and chapter 3 once a mark at 300000
            // joins them.
            button.chapter = int(std::lower_bound(points.begin(), points.end(), start) - points.begin()) + 1;
        }
    }
    // The buttons' actions still hold the chapters from planTitles, so the new ones are carried
    // over, matched by page and button. Placeholders were skipped above and keep chapter 1.
    for (DiscPage& page : pages) {
        for (DiscButton& button : page.buttons) {
            if (PlayTitle* play = std::get_if<PlayTitle>(&button.action)) {
                for (const TitleButton& played : titles.at(std::size_t(play->title - 1)).buttons) {
                    if (played.page == page.number && played.button == button.id) {
                        play->chapter = played.chapter;
                    }
                }
            }
        }
    }
}

// Titles of one shape and the same streams share a title set: a title set declares its streams
// once for all its titles, each sound stream with its format, sampling rate, channels and
// language, each subtitle stream with its language (not their bit rates, which may differ).
// Title set 1 (with the menus) holds title 1's kind; the others follow in the order of their
// first titles. Each title's number on the disc follows from it.
void placeTitleSets(std::vector<DiscTitle>& titles)
{
    using Sound = std::tuple<std::string, int, int, std::string>;
    using Layout = std::tuple<bool, std::vector<Sound>, std::vector<std::string>>;
    // The streams are compared in order: a title with German and then English sound does not share
    // a set with one that has English first, since a set gives stream 1 a single language.
    const auto layoutOf = [](const DiscTitle& title) {
        std::vector<Sound> audio;
        for (const TitleAudio& a : title.audio) {
            audio.emplace_back(a.format, a.sampleRate, a.channels, a.language);
        }
        std::vector<std::string> subtitles;
        for (const TitleSubtitle& s : title.subtitles) {
            subtitles.push_back(s.language);
        }
        return Layout{title.wide, audio, subtitles};
    };
    // The two vectors run side by side: counts[i] is how many titles have the layout sets[i] so
    // far.
    std::vector<Layout> sets;
    std::vector<int> counts;
    for (DiscTitle& title : titles) {
        const Layout layout = layoutOf(title);
        auto found = std::find(sets.begin(), sets.end(), layout);
        if (found == sets.end()) {
            sets.push_back(layout);
            counts.push_back(0);
            // push_back may move the vector, so the iterator from std::find cannot be used any
            // more.
            found = sets.end() - 1;
        }
        title.titleset = int(found - sets.begin()) + 1;
        title.inSet = ++counts[std::size_t(title.titleset - 1)];
    }
    // A second pass is needed because a title's number on the disc depends on the full counts of
    // the sets before its own. If titles 1 and 3 share a layout and title 2 differs, the sets are
    // 1, 2, 1 with counts 2 and 1, and the numbers on the disc become 1, 3, 2.
    for (DiscTitle& title : titles) {
        int before = 0;
        for (int set = 1; set < title.titleset; ++set) {
            before += counts[std::size_t(set - 1)];
        }
        title.onDisc = before + title.inSet;
    }
}

// Each page's sound: its own --menu-audio value, or the one for every page. A page's menu lasts
// as long as its sound, at most kMaxMenuSoundSeconds.
void planSounds(std::vector<DiscPage>& pages, const std::vector<DiscInputs::Sound>& sounds, Problems& problems)
{
    const int count = int(pages.size());
    std::map<int, const DiscInputs::Sound*> chosen;   // page (0: every page) -> sound
    for (const DiscInputs::Sound& sound : sounds) {
        const int page = sound.request.page;
        if (page > count) {
            add(problems, ProblemKind::Usage,
                "--menu-audio " + sound.request.option + ": there " +
                    (count == 1 ? "is 1 page" : "are " + std::to_string(count) + " pages"));
            continue;
        }
        // emplace leaves the first sound in place when a second one names the same page, so the
        // message can name the option that was there before. A sound for every page and one for a
        // single page have different keys and do not clash.
        if (!chosen.emplace(page, &sound).second) {
            add(problems, ProblemKind::Usage,
                "--menu-audio " + sound.request.option + ": " + (page == 0 ? std::string("every page") : pageWords(page)) +
                    " has a sound already (" + chosen[page]->request.option + ")");
        }
    }
    for (DiscPage& page : pages) {
        // The page's own sound goes before the one for every page, whichever was given first.
        auto found = chosen.find(page.number);
        if (found == chosen.end()) {
            found = chosen.find(0);
        }
        if (found == chosen.end()) {
            continue;
        }
        const DiscInputs::Sound& sound = *found->second;
        page.sound.file = sound.file;
        page.sound.option = sound.request.option;
        // A sound not probed (--kit-only without ffprobe) is planned as the longest a page lasts.
        page.sound.measured = sound.facts.readable;
        const double length = page.sound.measured ? sound.facts.duration : kMaxMenuSoundSeconds;
        // A sound of 0.4 seconds makes a menu of 1 second, so no menu gets a length near zero.
        // Only a measured length can be reported as cut; one that was assumed sits exactly at the
        // limit.
        page.sound.seconds = std::clamp(length, 1.0, kMaxMenuSoundSeconds);
        page.sound.cut = page.sound.measured && length > kMaxMenuSoundSeconds;
        if (page.sound.cut) {
            add(problems, ProblemKind::Warning,
                "--menu-audio " + sound.request.option + ": " + sound.file + " lasts " +
                    formatTime(std::int64_t(std::lround(length * 1000))) + "; " + pageWords(page.number) +
                    " plays its first " + formatTime(std::int64_t(kMaxMenuSoundSeconds * 1000)) +
                    ", fading out, and then again from the start (a longer menu takes more of the disc than a "
                    "viewer stays)");
        }
    }
}

std::string titlesWords(std::size_t count) { return std::to_string(count) + (count == 1 ? " title" : " titles"); }

// The one video rate of every converted title, and each title's size on the disc.
SizePlan planSize(std::vector<DiscTitle>& titles, const std::vector<DiscPage>& pages, const Medium& medium,
                  Problems& problems)
{
    std::uint64_t menuBytes = 0;
    for (const DiscPage& page : pages) {
        menuBytes += menuPageBytes(page.sound.seconds);
    }
    SizePlan size;
    size.medium = medium;
    // One need for each title, in the order of the titles, so that the last loop can find a
    // title's need by its number.
    std::vector<TitleNeed> needs;
    for (DiscTitle& title : titles) {
        size.seconds += title.seconds();
        // A placeholder is a still: its size hardly depends on the rate.
        const std::uint64_t fixedBytes = title.placeholder ? kPlaceholderBytes : title.media.bytes;
        // Three subtitles on a 16:9 title count as six streams, on a 4:3 title as three. Their
        // rate is added to the sound's, because both are taken off what is left for the video.
        const int subpictureKbps = int(title.subtitles.size()) * (title.wide ? 2 : 1) * kSubtitleKbps;
        needs.push_back(TitleNeed{title.seconds(), !title.asIs && !title.placeholder, fixedBytes,
                                  title.audioKbps + subpictureKbps});
        // One film without facts is enough to give up: a rate worked out from the others would
        // promise room that this film may need. size.planned is not set then, and the titles get
        // no sizes.
        if (!title.placeholder && !title.media.readable) {
            return size;   // not probed: nothing to plan by
        }
    }
    size.planned = true;
    size.rates = chooseVideoRate(needs, menuBytes, medium);
    const RateChoice& rates = size.rates;
    const std::string onMedium = mediumWords(medium);
    const std::string larger = medium.bytes < kDvd9Bytes ? "--medium dvd9" : "a larger --medium";
    switch (rates.outcome) {
    case RateChoice::Outcome::TooLarge: {
        // Without a film used as it is, what overflows the disc is made by the build itself, so
        // only the medium can be changed: Usage. With such films, fewer of them would help as
        // well, and the problem is Refused.
        const bool menusAlone = std::none_of(titles.begin(), titles.end(), [](const DiscTitle& t) { return t.asIs; });
        const bool placeholders = std::any_of(titles.begin(), titles.end(), [](const DiscTitle& t) { return t.placeholder; });
        const std::string own = std::string(placeholders ? ", the placeholder titles" : "") + " and the disc's own files";
        add(problems, menusAlone ? ProblemKind::Usage : ProblemKind::Refused,
            (menusAlone ? "--medium: the menus" + own + " alone take about "
                        : "the menus, the films used as they are" + own + " take about ") +
                sizeWords(rates.fixedBytes) + ", more than " + onMedium +
                " holds: give a larger --medium" + (menusAlone ? "" : ", or fewer films"));
        break;
    }
    // neededKbps is above 0 when some rate would have made the titles fit. Otherwise sound and
    // menus fill the medium by themselves, and there is no rate to name.
    case RateChoice::Outcome::TooLong:
        add(problems, ProblemKind::Refused,
            titlesWords(titles.size()) + ", " + lengthWords(size.seconds) + ", do not fit " + onMedium +
                (rates.neededKbps > 0 ? ": they would need a video rate of " + rateWords(rates.neededKbps) + ", and below " +
                                            rateWords(kFloorKbps) + " the picture breaks up"
                                      : ": their sound and the menus leave no room for the video") +
                "; at " + rateWords(kFloorKbps) + " it holds about " +
                lengthWords(rates.secondsAtFloor) + " of film. Give " + larger +
                ", or put fewer or shorter films on the disc");
        break;
    case RateChoice::Outcome::LowRate:
        add(problems, ProblemKind::Warning,
            "to fit " + onMedium + " the titles get a video rate of " + rateWords(rates.videoKbps) +
                ": fast motion will show blocks (" + rateWords(kWarnKbps) +
                " and more looks clean); " + larger + " gives them more");
        break;
    case RateChoice::Outcome::Fits:
        break;
    }
    // Runs after a refusal too, so the plan still has sizes to show. A film used as it is keeps
    // its own size and gets no rate.
    for (DiscTitle& title : titles) {
        if (title.asIs) {
            title.plannedBytes = title.media.bytes;
            continue;
        }
        title.videoKbps = rates.videoKbps;
        if (title.placeholder) {
            title.plannedBytes = kPlaceholderBytes;
            continue;
        }
        // When no rate could be chosen, the size is reckoned at the lowest acceptable one. The
        // need's audioKbps holds the sound and the subtitles together.
        title.plannedBytes = streamBytes(title.seconds(), rates.videoKbps > 0 ? rates.videoKbps : kFloorKbps,
                                         needs[std::size_t(title.number - 1)].audioKbps);
    }
    return size;
}

}  // namespace

DiscPlan planDisc(const DiscInputs& in, Problems& problems)
{
    DiscPlan plan;
    plan.frame = in.frame;
    const int pageCount = int(in.designs.size());
    // The one fault that ends planning at once: the plan comes back with its frame and nothing
    // else.
    if (pageCount > kMaxPages) {
        add(problems, ProblemKind::Usage,
            std::to_string(pageCount) + " pages are too many: a disc holds at most " +
                std::to_string(kMaxPages) + " menu pages");
        return plan;
    }
    // The order matters. Chapters come before streams, because added chapters keep a film from
    // being used as it is; shapes come before streams for the subtitle limit; title sets are
    // formed from finished streams; and the size needs the streams' rates and the length of each
    // page's sound.
    plan.pages = planPages(in.designs, problems);
    plan.titles = planTitles(plan.pages, in, problems);
    shapeTitles(plan.titles, plan.frame, problems);
    planChapters(plan.titles, plan.pages, in.films, problems);
    planStreams(plan.titles, in.subtitles, problems);
    placeTitleSets(plan.titles);
    planSounds(plan.pages, in.sounds, problems);
    for (const DiscPage& page : plan.pages) {
        for (const DiscButton& button : page.buttons) {
            if (std::holds_alternative<PlayAll>(button.action)) {
                const MenuDesign& design = in.designs.at(std::size_t(page.number - 1));
                plan.playAll.push_back(TitleButton{page.number, button.id, 1, std::nullopt,
                                                   rectHasArea(design.thumbnailRegions.rects[button.id])});
            }
        }
    }
    // A play-all button plays the titles of the other buttons. With none of those it would lead
    // nowhere, so the build is refused.
    if (!plan.playAll.empty() && plan.buttonTitles() == 0) {
        add(problems, ProblemKind::Usage,
            "--play-all " + std::to_string(plan.playAll.front().page) + ":" + buttonName(plan.playAll.front().button) +
                ": no other button plays a title, so there is nothing to play; give the pages' buttons titles");
    }
    plan.size = planSize(plan.titles, plan.pages, in.medium, problems);
    if (plan.frame.aspect == DisplayAspect::Wide16x9) {
        // Done last, from rectangles that planPages has already widened, so that the letterboxed
        // highlight matches the one on a wide screen.
        for (DiscPage& page : plan.pages) {
            for (DiscButton& button : page.buttons) {
                button.letterbox = screen::letterboxRect(button.rect, plan.frame.height);
            }
        }
    }
    return plan;
}

std::string optionWords(const DiscTitle& title)
{
    // Names a title by the option the user typed; a placeholder has no such option, so callers use
    // this for films.
    return (title.intro ? "--intro " : "--title ") + title.option;
}

}  // namespace kestrel::dvd
