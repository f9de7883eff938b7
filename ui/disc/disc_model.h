#pragma once
// The disc window's edits of a disc, made on its options as the command line and the project
// hold them (dvd/dvd_options.h): a button's film and start, a text, the pages added, removed
// and moved with every value that names a page following it. Standard library only.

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
// '@' and digits gets an explicit start ("clip@2@0:00"), as the command line wants it.
void setTitle(dvd::DvdOptions& options, int page, int button, const ButtonTitle& title);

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
