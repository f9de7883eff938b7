/*
 * Builds the names of the kit's files, logs and folders by joining text; nothing here looks at the
 * disk. A page's names start from pageStem, a title's from titleStem, and a title's subtitle files
 * sit under subtitleFolderName. The same arguments give the same name each time, so code that
 * lists a file and code that writes it agree without passing the name along.
 */
#include "dvd/kit_names.h"

namespace kestrel::dvd {

namespace {

std::string number(int value) { return std::to_string(value); }

StatePictureNames stateNames(const std::string& stem)
{
    // The fields are filled by position, so this order must stay that of the members of
    // StatePictureNames.
    return {stem + "-normal.png", stem + "-select.png", stem + "-active.png"};
}

}  // namespace

std::string buttonName(ButtonId id) { return buttonNames(id).discName; }

std::string pageFolderName(int page) { return "page" + number(page); }

std::string pageStem(int page) { return "page" + number(page); }

StatePictureNames statePictureNames(int page) { return stateNames(pageStem(page)); }

StatePictureNames letterboxPictureNames(int page) { return stateNames(pageStem(page) + "-letterbox"); }

std::string menuPictureName(int page) { return pageStem(page) + "-menu.png"; }

std::string menuVideoName(int page) { return pageStem(page) + "-menu.mpg"; }

std::string menuWideVideoName(int page) { return pageStem(page) + "-menu-wide.mpg"; }

std::string menuWithSubpictureName(int page) { return pageStem(page) + "-menu-sp.mpg"; }

std::string spumuxXmlName(int page, SubpictureStream stream)
{
    return pageStem(page) + (stream == SubpictureStream::Letterbox ? "-spumux-letterbox.xml" : "-spumux.xml");
}

std::string titleStem(int page, ButtonId button)
{
    // The button is ignored for page 0, so all titles of that page would share one set of names.
    // Page 2 with button 3 gives p2-b3.
    return page == 0 ? std::string("intro") : "p" + number(page) + "-b" + buttonName(button);
}

std::string titleVideoName(int page, ButtonId button) { return "title-" + titleStem(page, button) + ".mpg"; }

std::string placeholderPictureName(int page, ButtonId button)
{
    return "placeholder-" + titleStem(page, button) + ".png";
}

std::string thumbnailPictureName(int page, ButtonId button)
{
    return "thumbnail-" + titleStem(page, button) + ".png";
}

std::string titleLogName(int page, ButtonId button) { return "../logs/title-" + titleStem(page, button) + ".log"; }

std::string thumbnailLogName(int page, ButtonId button)
{
    return "../logs/thumbnail-" + titleStem(page, button) + ".log";
}

std::string menuLogName(int page) { return "../logs/" + pageStem(page) + "-menu.log"; }

std::string spumuxLogName(int page, SubpictureStream stream)
{
    return "../logs/" + pageStem(page) +
           (stream == SubpictureStream::Letterbox ? "-spumux-letterbox.log" : "-spumux.log");
}

std::string subtitleFolderName(int page, ButtonId button) { return "subtitles-" + titleStem(page, button); }

std::string subtitleTextName(int page, ButtonId button, int track)
{
    // The caller counts tracks from 0, the name from 1: track 2 becomes track3.ass. Stream numbers
    // go into their names unchanged.
    return subtitleFolderName(page, button) + "/track" + number(track + 1) + ".ass";
}

std::string subtitlePacketsName(int page, ButtonId button, int track)
{
    return subtitleFolderName(page, button) + "/track" + number(track + 1) + ".json";
}

std::string subtitleSpumuxName(int page, ButtonId button, int stream)
{
    return subtitleFolderName(page, button) + "/stream" + number(stream) + ".xml";
}

std::string subtitlePictureName(int page, ButtonId button, int stream, int cue)
{
    const std::string n = number(cue + 1);
    // Pads to four digits, so names sort in cue order up to 9999: cue 11 gives 0012. The size test
    // is needed because size() is unsigned: for five digits the subtraction would wrap to a huge
    // count of zeros.
    return subtitleFolderName(page, button) + "/s" + number(stream) + "-" + std::string(n.size() < 4 ? 4 - n.size() : 0, '0') +
           n + ".png";
}

std::string subtitleStepVideoName(int page, ButtonId button, int step)
{
    // Step 2 gets step 0's name again, so a step's video must have been read before the step two
    // further on is written.
    return "title-" + titleStem(page, button) + ".step" + number(step % 2) + ".mpg";
}

std::string subtitleTextLogName(int page, ButtonId button, int track)
{
    return "../logs/subtitles-" + titleStem(page, button) + "-track" + number(track + 1) + ".log";
}

std::string subtitleSpumuxLogName(int page, ButtonId button, int stream)
{
    return "../logs/subtitles-" + titleStem(page, button) + "-stream" + number(stream) + ".log";
}

}  // namespace kestrel::dvd
