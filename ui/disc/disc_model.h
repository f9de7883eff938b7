#pragma once
// The disc window's edits of a disc, made on its options as the command line and the project
// hold them (dvd/dvd_options.h): a button's film and start or Play All, a text, a page's music,
// a film's chapters and subtitles, the pages added, removed and moved with every value that
// names a page following it. Standard library only.

#include <string>
#include <vector>

#include "dvd/dvd_options.h"

namespace kestrel::disc {

// What a numbered button plays: its --title value's film and start ("" for the beginning).
struct ButtonTitle {
    std::string file;
    std::string start;
};

// `page` is 1-based, `button` the button's number as the user names it (1 .. 34).
// False when the disc gives the button no film (or its value cannot be read).
bool titleOf(const dvd::DvdOptions& options, int page, int button, ButtonTitle& title);
// Sets the button's film and start; an empty file removes it. A film whose own name ends in
// '@' and digits gets an explicit start ("clip@2@0:00"), as the command line wants it. A
// button that played every title plays the film instead.
void setTitle(dvd::DvdOptions& options, int page, int button, const ButtonTitle& title);

// Play All (--play-all): whether the button plays every title. Turned on, the button's film
// is taken away (a button plays one or the other).
bool playsAll(const dvd::DvdOptions& options, int page, int button);
void setPlayAll(dvd::DvdOptions& options, int page, int button, bool on);

// A page's music (--menu-audio), `page` 0 for every page without its own ("all"): its file,
// "" for none. An empty file removes it.
std::string menuAudioOf(const dvd::DvdOptions& options, int page);
void setMenuAudio(dvd::DvdOptions& options, int page, const std::string& file);

// The films the buttons play, each once, in the order of the --title values; and the films
// that --chapters or --subtitles values name though no button plays them.
std::vector<std::string> filmsOf(const dvd::DvdOptions& options);
std::vector<std::string> unplayedFilms(const dvd::DvdOptions& options);

// A film's chapter points as --chapters takes them after its '=' ("12.5,17.5", "every:5:00"),
// those of several values joined; "" for none. Setting them replaces them ("" removes them);
// false, with `error` set and nothing changed, when they are not of that form.
std::string chaptersOf(const dvd::DvdOptions& options, const std::string& film);
bool setChapters(dvd::DvdOptions& options, const std::string& film, const std::string& points, std::string& error);

// A film's subtitle files (--subtitles) and their languages ("" undetermined).
struct FilmSubtitle {
    std::string file;
    std::string language;
};
std::vector<FilmSubtitle> subtitlesOf(const dvd::DvdOptions& options, const std::string& film);
// Adds a subtitle file, or gives one the film has a new language; false, with `error` set and
// nothing changed, for a language that is not a two-letter code or a name the value cannot hold.
bool setSubtitle(dvd::DvdOptions& options, const std::string& film, const FilmSubtitle& subtitle, std::string& error);
void removeSubtitle(dvd::DvdOptions& options, const std::string& film, const std::string& subtitleFile);
// The language a subtitle file's name gives ("holiday.de.srt": "de"), "" none.
std::string languageOfName(const std::string& subtitleFile);

// The chapters and subtitles of films that no button plays (any more): they belong to the
// film, and would make the build a usage error. Taken out of the options, kept aside.
struct FilmValues {
    std::vector<std::string> chapters;
    std::vector<std::string> subtitles;
    bool empty() const { return chapters.empty() && subtitles.empty(); }
};
FilmValues takeValuesOfUnplayedFilms(dvd::DvdOptions& options);
// Gives back those of `setAside` whose film a button plays again (and keeps the others).
void giveBackFilmValues(dvd::DvdOptions& options, FilmValues& setAside);

// The text of an area: `key` is "main", a numbered button ("3"), "n" or "p". "" for none.
std::string textOf(const dvd::DvdOptions& options, int page, const std::string& key);
// An empty text removes it.
void setText(dvd::DvdOptions& options, int page, const std::string& key, const std::string& text);

// The pages: a new one goes last; a removed page takes its values along, and the pages after
// it move up; moved pages keep their values.
void addPage(dvd::DvdOptions& options, const std::string& source);
void removePage(dvd::DvdOptions& options, int page);
void movePage(dvd::DvdOptions& options, int from, int to);

}  // namespace kestrel::disc
