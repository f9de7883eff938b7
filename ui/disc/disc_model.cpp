/*
 * Edits a disc by rewriting the text values held in dvd::DvdOptions; nothing parsed is kept
 * between calls. Readers parse the values afresh and pass over those that cannot be read, while
 * setters replace the first matching value in place or append a new one. Titles and texts are
 * found by their literal "page:key=" beginning, films by dvd::filmKey. Since page numbers stand
 * inside the values, removing or moving a page also renumbers the lists that begin with one.
 * Around a change of titles, takeValuesOfUnplayedFilms and giveBackFilmValues can park a film's
 * chapters and subtitles until a button plays it again.
 */
#include "ui/disc/disc_model.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "dvd/disc_plan.h"
#include "dvd/dvd_request.h"
#include "dvd/film_options.h"
#include "dvd/languages.h"
#include "imaging/file_spec.h"
#include "project/disc_options.h"

namespace kestrel::disc {

namespace {

// The closing '=' is part of the key: without it, the key of button 1 would also match button 12
// ("1:1" begins "1:12=clip.mpg").
std::string titleKey(int page, int button) { return std::to_string(page) + ":" + std::to_string(button) + "="; }

// Finds the first value beginning with `key`, or end(). A value shorter than the key just compares
// unequal. The iterator must be used before the list next grows or shrinks.
std::vector<std::string>::iterator valueWithKey(std::vector<std::string>& values, const std::string& key)
{
    return std::find_if(values.begin(), values.end(),
                        [&key](const std::string& v) { return v.compare(0, key.size(), key) == 0; });
}

// The page number a value begins with, and where it ends; nullopt when it has none.
std::optional<int> leadingPage(const std::string& value, std::size_t& end)
{
    int page = 0;
    const auto [next, error] = std::from_chars(value.data(), value.data() + value.size(), page);
    // The number must be followed by ':' or '=': "12:3=a.mpg" gives page 12, while "all=a.mp2" and
    // a bare "12" give nullopt. The end of the text is tested before *next is read.
    if (error != std::errc() || next == value.data() || next == value.data() + value.size() ||
        (*next != ':' && *next != '=')) {
        return std::nullopt;
    }
    // For "12:3=a.mpg" the end is 2, so the caller's substr(end) is ":3=a.mpg", the part that
    // renumbering leaves as it is.
    end = std::size_t(next - value.data());
    return page;
}

// Every value that begins with a page: `renumber` gives its new page, or 0 to drop it.
void renumberPages(dvd::DvdOptions& options, const std::function<int(int)>& renumber)
{
    // The option table decides which lists are touched: those of kind List whose values begin with
    // a page. A list that names pages but is not marked pageFirst there would keep its old
    // numbers.
    for (const project::DiscOption& option : project::kDiscOptions) {
        if (!option.pageFirst || option.kind != project::OptionKind::List) {
            continue;
        }
        // The list is rebuilt in one pass, so each value is mapped once from its old page.
        // Shifting page by page in place could catch a value twice, once as 3 and again as the 2
        // it had just become.
        std::vector<std::string> kept;
        for (const std::string& value : options.*(option.list)) {
            std::size_t end = 0;
            const std::optional<int> page = leadingPage(value, end);
            if (!page) {
                // A value with no leading page, such as "all=a.mp2", keeps its text and its place
                // in the order.
                kept.push_back(value);
                continue;
            }
            const int now = renumber(*page);
            if (now > 0) {
                kept.push_back(std::to_string(now) + value.substr(end));
            }
        }
        options.*(option.list) = kept;
    }
}

// The films the buttons play, as the build compares them (dvd::filmKey).
std::set<std::string> playedFilms(const dvd::DvdOptions& options)
{
    std::set<std::string> played;
    for (const std::string& value : options.titles) {
        dvd::TitleRequest request;
        std::string error;
        // A title that cannot be read adds no film, so a film named only there counts as unplayed.
        if (dvd::parseTitleOption(value, request, error)) {
            played.insert(dvd::filmKey(request.file));
        }
    }
    return played;
}

// The film a --chapters or --subtitles value names; nullopt when the value cannot be read.
std::optional<std::string> chaptersFilm(const std::string& value)
{
    dvd::ChapterOption chapters;
    std::string error;
    // The parser's message is dropped here; setChapters parses for itself because it has to report
    // it.
    return dvd::parseChapterOption(value, chapters, error) ? std::optional(chapters.file) : std::nullopt;
}
std::optional<dvd::SubtitleOption> subtitleValue(const std::string& value)
{
    // As with chapters, the message is lost; setSubtitle parses a second time to get it.
    dvd::SubtitleOption subtitle;
    std::string error;
    return dvd::parseSubtitleOption(value, subtitle, error) ? std::optional(subtitle) : std::nullopt;
}

// Equal spellings are settled without computing keys. Subtitle file names are compared with this
// too, not only films.
bool sameFilm(const std::string& a, const std::string& b) { return a == b || dvd::filmKey(a) == dvd::filmKey(b); }

void erasePlayAll(dvd::DvdOptions& options, int page, int button)
{
    options.playAll.erase(std::remove_if(options.playAll.begin(), options.playAll.end(),
                                         [&](const std::string& value) {
                                             dvd::PlayAllRequest request;
                                             std::string error;
                                             // The parsed button counts from 0 and `button` from
                                             // 1, hence the + 1: button 3 is stored as 2. Repeated
                                             // values for the same button all go, and values that
                                             // cannot be read stay.
                                             return dvd::parsePlayAllOption(value, request, error) &&
                                                    request.page == page && int(request.button) + 1 == button;
                                         }),
                          options.playAll.end());
}

}  // namespace

// `title` is written only on success, so after false it still holds whatever the caller had in it.
bool titleOf(const dvd::DvdOptions& options, int page, int button, ButtonTitle& title)
{
    // valueWithKey needs a list it may hand out mutable iterators to, so the const options are
    // searched through a copy.
    std::vector<std::string> titles = options.titles;
    const auto it = valueWithKey(titles, titleKey(page, button));
    if (it == titles.end()) {
        return false;
    }
    dvd::TitleRequest request;
    std::string error;
    if (!dvd::parseTitleOption(*it, request, error)) {
        return false;
    }
    title.file = request.file;
    // The start comes back as formatTime writes it, which need not be the spelling in the value.
    // No start gives "", which setTitle takes as the beginning.
    title.start = request.startMs ? dvd::formatTime(*request.startMs) : std::string();
    return true;
}

void setTitle(dvd::DvdOptions& options, int page, int button, const ButtonTitle& title)
{
    const std::string key = titleKey(page, button);
    const auto it = valueWithKey(options.titles, key);
    // Removing a film returns before erasePlayAll: a Play All value of the button is left alone
    // unless a film takes its place.
    if (title.file.empty()) {
        if (it != options.titles.end()) {
            options.titles.erase(it);
        }
        return;
    }
    std::string value = key + title.file;
    if (!title.start.empty()) {
        value += "@" + title.start;
    } else {
        // Read back, the name must be the whole file: a name that looks like FILE@TIME gets a start.
        dvd::FileAtTime read;
        std::string error;
        // A file "clip@2" without a start would be read back as another film with a start. The
        // trial parse shows this by a different name, and for page 2, button 3 the value becomes
        // "2:3=clip@2@0:00". A name the parser rejects gets the explicit start as well.
        if (!dvd::parseFileAtTime(title.file, read, error) || read.file != title.file) {
            value += "@0:00";
        }
    }
    if (it != options.titles.end()) {
        *it = value;
    } else {
        options.titles.push_back(value);
    }
    // Done only once a film is stored, so that the button does not both play a film and play every
    // title.
    erasePlayAll(options, page, button);
}

bool playsAll(const dvd::DvdOptions& options, int page, int button)
{
    return std::any_of(options.playAll.begin(), options.playAll.end(), [&](const std::string& value) {
        dvd::PlayAllRequest request;
        std::string error;
        return dvd::parsePlayAllOption(value, request, error) && request.page == page &&
               int(request.button) + 1 == button;
    });
}

void setPlayAll(dvd::DvdOptions& options, int page, int button, bool on)
{
    // Nothing to do when the state is already right; this also keeps a second "2:3" from being
    // added for the same button.
    if (on == playsAll(options, page, button)) {
        return;
    }
    if (!on) {
        erasePlayAll(options, page, button);
        return;
    }
    // An empty ButtonTitle removes the button's film. It has to go before Play All is added, as
    // the two exclude each other.
    setTitle(options, page, button, ButtonTitle{});
    options.playAll.push_back(std::to_string(page) + ":" + std::to_string(button));
}

std::string menuAudioOf(const dvd::DvdOptions& options, int page)
{
    for (const std::string& value : options.menuAudio) {
        dvd::MenuAudioRequest request;
        std::string error;
        // The first readable value for the page wins. Page 0 finds only the "all" value: a page
        // without its own music gets "" here, not the file given for all.
        if (dvd::parseMenuAudioOption(value, request, error) && request.page == page) {
            return request.file;
        }
    }
    return {};
}

void setMenuAudio(dvd::DvdOptions& options, int page, const std::string& file)
{
    // Matches by parsed page rather than by text, so a value is found however its page was
    // written, as long as the parser accepts it.
    const auto ofPage = [page](const std::string& value) {
        dvd::MenuAudioRequest request;
        std::string error;
        return dvd::parseMenuAudioOption(value, request, error) && request.page == page;
    };
    const auto first = std::find_if(options.menuAudio.begin(), options.menuAudio.end(), ofPage);
    // Page 0 is written as the word "all", in the form the parser reads back as page 0.
    const std::string value = (page == 0 ? std::string("all") : std::to_string(page)) + "=" + file;
    // Replacing the first value in place keeps the order of the list; later values for the same
    // page are then erased, so one remains.
    if (first != options.menuAudio.end() && !file.empty()) {
        *first = value;
        options.menuAudio.erase(std::remove_if(std::next(first), options.menuAudio.end(), ofPage), options.menuAudio.end());
        return;
    }
    // Reached when the page had no value or its music is being removed. With an empty file every
    // value of the page goes and nothing is added.
    options.menuAudio.erase(std::remove_if(options.menuAudio.begin(), options.menuAudio.end(), ofPage),
                            options.menuAudio.end());
    if (!file.empty()) {
        options.menuAudio.push_back(value);
    }
}

std::vector<std::string> filmsOf(const dvd::DvdOptions& options)
{
    std::vector<std::string> films;
    std::set<std::string> seen;
    for (const std::string& value : options.titles) {
        dvd::TitleRequest request;
        std::string error;
        // insert().second is true only the first time a key is seen, so a film on several buttons
        // is listed once, in the spelling of its first title.
        if (dvd::parseTitleOption(value, request, error) && seen.insert(dvd::filmKey(request.file)).second) {
            films.push_back(request.file);
        }
    }
    return films;
}

std::vector<std::string> unplayedFilms(const dvd::DvdOptions& options)
{
    // Starting the set with the played films lets one test in `add` reject both those and films
    // already listed.
    std::set<std::string> seen = playedFilms(options);
    std::vector<std::string> films;
    const auto add = [&](const std::string& film) {
        if (seen.insert(dvd::filmKey(film)).second) {
            films.push_back(film);
        }
    };
    // Chapters are gone through before subtitles, so a film named by both is listed at its
    // chapters value.
    for (const std::string& value : options.chapters) {
        if (const std::optional<std::string> film = chaptersFilm(value)) {
            add(*film);
        }
    }
    for (const std::string& value : options.subtitles) {
        if (const std::optional<dvd::SubtitleOption> subtitle = subtitleValue(value)) {
            add(subtitle->file);
        }
    }
    return films;
}

std::string chaptersOf(const dvd::DvdOptions& options, const std::string& film)
{
    std::string points;
    for (const std::string& value : options.chapters) {
        const std::optional<std::string> named = chaptersFilm(value);
        if (named && sameFilm(*named, film)) {
            // The points follow the last '=', so a film name may hold one itself. Two values
            // "a.mpg=12.5" and "a.mpg=17.5" give "12.5,17.5".
            points += (points.empty() ? "" : ",") + value.substr(value.rfind('=') + 1);
        }
    }
    return points;
}

bool setChapters(dvd::DvdOptions& options, const std::string& film, const std::string& points, std::string& error)
{
    // White space is dropped so that "12.5, 17.5" typed by hand is stored as "12.5,17.5". Input of
    // nothing but spaces counts as empty and removes the points.
    std::string compact;
    for (const char c : points) {
        if (std::isspace(static_cast<unsigned char>(c)) == 0) {
            compact += c;
        }
    }
    const std::string value = film + "=" + compact;
    dvd::ChapterOption chapters;
    // The whole value is tried before the options are touched, which is what leaves them unchanged
    // on failure. Empty points skip the test, since they are a removal.
    if (!compact.empty() && !dvd::parseChapterOption(value, chapters, error)) {
        return false;
    }
    const auto ofFilm = [&film](const std::string& v) {
        const std::optional<std::string> named = chaptersFilm(v);
        return named && sameFilm(*named, film);
    };
    const auto first = std::find_if(options.chapters.begin(), options.chapters.end(), ofFilm);
    // The new points take the place of the first value, and further values of the film are erased.
    // Left in, they would be joined to the new points by chaptersOf.
    if (first != options.chapters.end() && !compact.empty()) {
        *first = value;
        options.chapters.erase(std::remove_if(std::next(first), options.chapters.end(), ofFilm), options.chapters.end());
        return true;
    }
    options.chapters.erase(std::remove_if(options.chapters.begin(), options.chapters.end(), ofFilm),
                           options.chapters.end());
    if (!compact.empty()) {
        options.chapters.push_back(value);
    }
    return true;
}

std::vector<FilmSubtitle> subtitlesOf(const dvd::DvdOptions& options, const std::string& film)
{
    std::vector<FilmSubtitle> subtitles;
    for (const std::string& value : options.subtitles) {
        const std::optional<dvd::SubtitleOption> subtitle = subtitleValue(value);
        if (subtitle && sameFilm(subtitle->file, film)) {
            subtitles.push_back(FilmSubtitle{subtitle->subtitleFile, subtitle->language});
        }
    }
    return subtitles;
}

bool setSubtitle(dvd::DvdOptions& options, const std::string& film, const FilmSubtitle& subtitle, std::string& error)
{
    const std::string value = film + "=" + subtitle.file + (subtitle.language.empty() ? "" : ":" + subtitle.language);
    const std::optional<dvd::SubtitleOption> read = subtitleValue(value);
    if (!read) {
        // subtitleValue gave no reason, so the value is parsed again just to fill `error`.
        dvd::SubtitleOption ignored;
        dvd::parseSubtitleOption(value, ignored, error);
        return false;
    }
    // A value can parse and still mean something else, if its separators fall inside a name.
    // Reading it back and comparing all three parts catches that before it is stored.
    if (read->file != film || read->subtitleFile != subtitle.file || read->language != subtitle.language) {
        error = subtitle.file + ": a subtitle file whose name holds '=' or ends in ':' and a few letters cannot be "
                                "given to a film; rename it";
        return false;
    }
    // The same subtitle file for the same film is replaced, which is how its language changes; a
    // different file is added beside it.
    const auto same = std::find_if(options.subtitles.begin(), options.subtitles.end(), [&](const std::string& v) {
        const std::optional<dvd::SubtitleOption> other = subtitleValue(v);
        return other && sameFilm(other->file, film) && sameFilm(other->subtitleFile, subtitle.file);
    });
    if (same != options.subtitles.end()) {
        *same = value;
    } else {
        options.subtitles.push_back(value);
    }
    return true;
}

void removeSubtitle(dvd::DvdOptions& options, const std::string& film, const std::string& subtitleFile)
{
    options.subtitles.erase(std::remove_if(options.subtitles.begin(), options.subtitles.end(),
                                           [&](const std::string& v) {
                                               const std::optional<dvd::SubtitleOption> other = subtitleValue(v);
                                               return other && sameFilm(other->file, film) &&
                                                      sameFilm(other->subtitleFile, subtitleFile);
                                           }),
                            options.subtitles.end());
}

std::string languageOfName(const std::string& subtitleFile)
{
    const std::filesystem::path name = pathFromUtf8(subtitleFile).filename();
    // "holiday.de.srt" has the stem "holiday.de", whose extension is ".de". "holiday.srt" has
    // none, so the code is empty and is refused by the size test, which counts the dot.
    std::string code = pathToUtf8(name.stem().extension());
    if (code.size() != 3) {
        return {};
    }
    code = code.substr(1);
    std::transform(code.begin(), code.end(), code.begin(), [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    // Two letters before the extension are not enough, as they may be part of an ordinary name;
    // the code must also be a known language.
    return dvd::knownLanguage(code) ? code : std::string();
}

FilmValues takeValuesOfUnplayedFilms(dvd::DvdOptions& options)
{
    const std::set<std::string> played = playedFilms(options);
    FilmValues taken;
    // Splits one list in two, keeping the order in both. Values whose film cannot be read stay in
    // the options, where they were.
    const auto take = [&played](std::vector<std::string>& values, std::vector<std::string>& out, const auto& filmOf) {
        std::vector<std::string> kept;
        for (const std::string& value : values) {
            const std::optional<std::string> film = filmOf(value);
            (film && played.count(dvd::filmKey(*film)) == 0 ? out : kept).push_back(value);
        }
        values = kept;
    };
    take(options.chapters, taken.chapters, chaptersFilm);
    take(options.subtitles, taken.subtitles, [](const std::string& value) -> std::optional<std::string> {
        const std::optional<dvd::SubtitleOption> subtitle = subtitleValue(value);
        return subtitle ? std::optional(subtitle->file) : std::nullopt;
    });
    return taken;
}

void giveBackFilmValues(dvd::DvdOptions& options, FilmValues& setAside)
{
    // Taken once: the loops below add chapters and subtitles but no titles, so the set of played
    // films does not change.
    const std::set<std::string> played = playedFilms(options);
    std::vector<std::string> chapters;
    for (const std::string& value : setAside.chapters) {
        const std::optional<std::string> film = chaptersFilm(value);
        // Not over points the film has been given since.
        if (film && played.count(dvd::filmKey(*film)) != 0 && chaptersOf(options, *film).empty()) {
            options.chapters.push_back(value);
        } else {
            chapters.push_back(value);
        }
    }
    std::vector<std::string> subtitles;
    for (const std::string& value : setAside.subtitles) {
        const std::optional<dvd::SubtitleOption> subtitle = subtitleValue(value);
        // Dereferences `subtitle`, so it may be called only after the test below has found it set.
        const auto there = [&](const FilmSubtitle& s) { return sameFilm(s.file, subtitle->subtitleFile); };
        if (subtitle && played.count(dvd::filmKey(subtitle->file)) != 0) {
            const std::vector<FilmSubtitle> now = subtitlesOf(options, subtitle->file);
            // A subtitle the film already has again is neither added nor kept aside, so the
            // options' own value, with its language, stands.
            if (std::none_of(now.begin(), now.end(), there)) {
                options.subtitles.push_back(value);
            }
        } else {
            subtitles.push_back(value);
        }
    }
    // What could not be given back replaces the old contents, so a later call can try the rest
    // again.
    setAside.chapters = chapters;
    setAside.subtitles = subtitles;
}

std::string textOf(const dvd::DvdOptions& options, int page, const std::string& key)
{
    const std::string prefix = std::to_string(page) + ":" + key + "=";
    for (const std::string& value : options.texts) {
        if (value.compare(0, prefix.size(), prefix) == 0) {
            // The rest is taken as it stands, so a text may hold ':' or '=' itself.
            return value.substr(prefix.size());
        }
    }
    return {};
}

void setText(dvd::DvdOptions& options, int page, const std::string& key, const std::string& text)
{
    // Must be built as in textOf, or a stored text would not be found again.
    const std::string prefix = std::to_string(page) + ":" + key + "=";
    const auto it = valueWithKey(options.texts, prefix);
    if (text.empty()) {
        if (it != options.texts.end()) {
            options.texts.erase(it);
        }
    } else if (it != options.texts.end()) {
        *it = prefix + text;
    } else {
        options.texts.push_back(prefix + text);
    }
}

// Added last, a page changes no other page's number, so no values need renumbering.
void addPage(dvd::DvdOptions& options, const std::string& source) { options.pages.push_back(source); }

void removePage(dvd::DvdOptions& options, int page)
{
    if (page < 1 || page > int(options.pages.size())) {
        return;
    }
    options.pages.erase(options.pages.begin() + (page - 1));
    // Removing page 2 of 3 drops "2:1=a.mpg" (0 means drop) and turns "3:1=b.mpg" into
    // "2:1=b.mpg".
    renumberPages(options, [page](int p) { return p == page ? 0 : p > page ? p - 1 : p; });
}

void movePage(dvd::DvdOptions& options, int from, int to)
{
    const int count = int(options.pages.size());
    if (from < 1 || from > count || to < 1 || to > count || from == to) {
        return;
    }
    const std::string moved = options.pages[std::size_t(from - 1)];
    options.pages.erase(options.pages.begin() + (from - 1));
    // The index counts in the list already shortened by the erase, and still lands the page at
    // `to`: moving 1 to 3 in A, B, C leaves B, C, then inserts at 2 for B, C, A.
    options.pages.insert(options.pages.begin() + (to - 1), moved);
    // Mirrors the move in the values. Moving 1 to 3 maps 1 to 3, 2 to 1 and 3 to 2; moving 3 to 1
    // maps 3 to 1, 1 to 2 and 2 to 3. Pages outside the span keep their numbers.
    renumberPages(options, [from, to](int p) {
        if (p == from) {
            return to;
        }
        if (from < to && p > from && p <= to) {
            return p - 1;
        }
        if (to < from && p >= to && p < from) {
            return p + 1;
        }
        return p;
    });
}

}  // namespace kestrel::disc
