/*
 * Turns the raw strings of the repeatable command-line options into typed requests.
 * parseOptionValues calls the list parsers one after another; these hand each string to a
 * single-value parser, which cuts it at its separators, checks the parts and gives back either a
 * request or a reason. The list parsers put the option's name before that reason and append it to
 * a shared error list, then go on with the next value, so one run reports several mistakes
 * together. Requests keep the original string, which later messages can quote.
 */
#include "dvd/dvd_request.h"

#include <QList>
#include <QString>

#include "dvd/languages.h"
#include "generate/menu_description_reader.h"

namespace kestrel::dvd {

namespace {

// PAGE:KEY=REST. False when the value lacks the ':' or the '=' or the page is no number.
bool splitOption(const std::string& value, int& page, std::string& key, std::string& rest,
                 std::string& error, const char* form)
{
    // Both searches take the first match, so what follows the '=' may hold more of either sign:
    // "1:2=a=b:c.mkv" gives page 1, key "2" and rest "a=b:c.mkv". In "1=a:2" the '=' comes before
    // the ':', and the value is refused.
    const std::size_t colon = value.find(':');
    const std::size_t equals = value.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon) {
        error = "'" + value + "' is not of the form " + form;
        return false;
    }
    const std::string pageText = value.substr(0, colon);
    page = 0;
    for (const char c : pageText) {
        // The limit is tested before the next digit is added, so page never passes 99999 and the
        // int cannot overflow: "100000" stands at 10000 when its last digit arrives, and is
        // refused.
        if (c < '0' || c > '9' || page > 9999) {
            page = 0;
            break;
        }
        page = page * 10 + (c - '0');
    }
    // Page 0, a stray character and too large a number all arrive here as 0 and share one message.
    if (pageText.empty() || page < 1) {
        error = "'" + pageText + "' in '" + value + "' is not a page number (1, 2, ...)";
        return false;
    }
    // The key is passed on unchecked, even when empty; the callers decide which names they accept.
    key = value.substr(colon + 1, equals - colon - 1);
    rest = value.substr(equals + 1);
    return true;
}

}  // namespace

// Fills a local request and copies it to `out` only at the end, so a refused value leaves the
// caller's object as it was.
bool parseTitleOption(const std::string& value, TitleRequest& out, std::string& error)
{
    std::string key;
    std::string file;
    TitleRequest request;
    if (!splitOption(value, request.page, key, file, error, "PAGE:BUTTON=FILE")) {
        return false;
    }
    request.button = buttonIdOfTextName(key);
    // Numbered buttons have the ids below kButtonNext, so this one comparison turns away the
    // page-turning buttons, which --text does accept.
    if (request.button == kNoButton || request.button >= kButtonNext) {
        error = "'" + key + "' in '" + value + "' is not a numbered button (1 to 34): only they play titles";
        return false;
    }
    if (file.empty()) {
        error = "'" + value + "' names no file after the '='";
        return false;
    }
    FileAtTime film;
    std::string timeError;
    if (!parseFileAtTime(file, film, timeError)) {
        error = "'" + value + "': " + timeError;
        return false;
    }
    request.file = film.file;
    request.startMs = film.startMs;
    request.option = value;
    out = request;
    return true;
}

bool parseTextOption(const std::string& value, TextRequest& out, std::string& error)
{
    std::string key;
    std::string text;
    TextRequest request;
    if (!splitOption(value, request.page, key, text, error, "PAGE:KEY=TEXT")) {
        return false;
    }
    // "main" is matched here by its spelling. Should another name map to kButtonMain, the next
    // test refuses it, which leaves "main" as the one way to write that key.
    request.key = key == "main" ? kButtonMain : buttonIdOfTextName(key);
    if (request.key == kNoButton || (key != "main" && request.key == kButtonMain)) {
        error = "'" + key + "' in '" + value + "' is not a text area: use main, a numbered button, n or p";
        return false;
    }
    // Qt replaces malformed UTF-8 with U+FFFD, which lies above 0xFF, so the loop below refuses
    // broken input too. toUcs4 joins surrogate pairs, so a character outside the basic plane is
    // reported whole.
    const QString unicode = QString::fromUtf8(text.data(), qsizetype(text.size()));
    std::string latin1;
    for (const uint c : unicode.toUcs4()) {
        // Refuses what lies outside Latin-1 and both control ranges, 0x00 to 0x1F and 0x7F to
        // 0x9F. "é" (U+00E9) passes, while "€" (U+20AC) and a tab (0x09) do not.
        if (c > 0xFF || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            error = "the text in '" + value + "' holds '" +
                    QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1).toStdString() +
                    "', which Kestrel's text drawing cannot draw (it draws the printable Latin-1 characters)";
            return false;
        }
        // Latin-1 codes equal the first 256 Unicode code points, so the cast is the whole
        // conversion: "é", two bytes in UTF-8, becomes the single byte 0xE9.
        latin1 += char(static_cast<unsigned char>(c));
    }
    // With one byte per character, size() counts characters: 255 pass, 256 do not. An empty text
    // passes as well, unlike an empty file name in --title.
    if (latin1.size() > 255) {
        error = "the text in '" + value.substr(0, 40) + "...' is " + std::to_string(latin1.size()) +
                " characters long; at most 255 can be drawn";
        return false;
    }
    request.text = latin1;
    request.option = value;
    out = request;
    return true;
}

bool parseTitlesAndTexts(const DvdOptions& options, std::vector<TitleRequest>& titles,
                         std::vector<TextRequest>& texts, std::vector<std::string>& errors)
{
    // `errors` may already hold lines from other options, so success means that the list did not
    // grow, not that it is empty. Well-formed values are appended even when others fail.
    const std::size_t before = errors.size();
    std::string error;
    for (const std::string& value : options.titles) {
        TitleRequest title;
        if (parseTitleOption(value, title, error)) {
            titles.push_back(title);
        } else {
            errors.push_back("--title: " + error);
        }
    }
    for (const std::string& value : options.texts) {
        TextRequest text;
        if (parseTextOption(value, text, error)) {
            texts.push_back(text);
        } else {
            errors.push_back("--text: " + error);
        }
    }
    return errors.size() == before;
}

namespace {

// A page number of at most four digits; 0 for none.
int pageNumber(std::string_view text)
{
    int page = 0;
    // The length limit keeps the result at 9999 or less, so the sum below needs no overflow test.
    // Leading zeros count as digits: "0012" is 12, "00012" is refused.
    if (text.empty() || text.size() > 4) {
        return 0;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        page = page * 10 + (c - '0');
    }
    return page;
}

}  // namespace

// Writes to `out` as it goes, after resetting it, so on failure it may be partly filled and is to
// be dropped, as parseMenus does.
bool parseMenuAudioOption(const std::string& value, MenuAudioRequest& out, std::string& error)
{
    out = MenuAudioRequest{};
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos || equals + 1 == value.size()) {
        error = "'" + value + "' is not of the form PAGE=FILE (1=music.flac, all=music.flac)";
        return false;
    }
    const std::string page = value.substr(0, equals);
    // 0 stands both for "all" and for a failed number, which is why the test below looks at the
    // text again: "all=a.flac" passes with page 0, "0=a.flac" is refused.
    out.page = page == "all" ? 0 : pageNumber(page);
    if (page != "all" && out.page < 1) {
        error = "'" + page + "' in '" + value + "' is not a page number (1, 2, ...) or all";
        return false;
    }
    out.file = value.substr(equals + 1);
    out.option = value;
    return true;
}

bool parsePlayAllOption(const std::string& value, PlayAllRequest& out, std::string& error)
{
    out = PlayAllRequest{};
    const std::size_t colon = value.find(':');
    // Without a ':' both fields take their invalid values, so the single test below covers a
    // missing separator, a bad page and a bad button.
    out.page = colon == std::string::npos ? 0 : pageNumber(value.substr(0, colon));
    out.button = colon == std::string::npos ? kNoButton : buttonIdOfTextName(value.substr(colon + 1));
    if (out.page < 1 || out.button == kNoButton || out.button >= kButtonNext) {
        error = "'" + value + "' is not of the form PAGE:BUTTON, a page number and a numbered button (1:4)";
        return false;
    }
    out.option = value;
    return true;
}

bool parseMenus(const DvdOptions& options, std::vector<MenuAudioRequest>& menuAudio, std::vector<PlayAllRequest>& playAll,
                std::vector<std::string>& errors)
{
    const std::size_t before = errors.size();
    std::string error;
    for (const std::string& value : options.menuAudio) {
        MenuAudioRequest request;
        if (parseMenuAudioOption(value, request, error)) {
            menuAudio.push_back(request);
        } else {
            errors.push_back("--menu-audio: " + error);
        }
    }
    for (const std::string& value : options.playAll) {
        PlayAllRequest request;
        if (parsePlayAllOption(value, request, error)) {
            playAll.push_back(request);
        } else {
            errors.push_back("--play-all: " + error);
        }
    }
    return errors.size() == before;
}

bool parseSubtitleOption(const std::string& value, SubtitleOption& out, std::string& error)
{
    out = SubtitleOption{};
    // The last '=' splits here, so the film's name may contain one but the subtitle file's may
    // not: "a=b.mkv=c.srt" gives the film "a=b.mkv" and the subtitles "c.srt".
    const std::size_t equals = value.rfind('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
        error = "'" + value + "' is not of the form FILE=SUBFILE[:LANG] (film.mkv=film.es.srt:es)";
        return false;
    }
    out.file = value.substr(0, equals);
    out.subtitleFile = value.substr(equals + 1);
    const std::size_t colon = out.subtitleFile.rfind(':');
    // A ':' starts a language only when at most three characters follow it, with no '/' or '.'
    // among them. "film.es.srt:es" has two and is split; in "subs:forced" six follow, so the colon
    // stays part of the file name.
    if (colon != std::string::npos && out.subtitleFile.size() - colon - 1 <= 3 &&
        out.subtitleFile.find('/', colon) == std::string::npos && out.subtitleFile.find('.', colon) == std::string::npos) {
        out.language = out.subtitleFile.substr(colon + 1);
        out.subtitleFile = out.subtitleFile.substr(0, colon);
        if (!knownLanguage(out.language)) {
            error = "'" + value + "': '" + out.language +
                    "' is not a two-letter language code (en, fr, de, es, ...)";
            return false;
        }
    }
    // Checked again because removing the language can leave nothing: "film.mkv=:es" passes the
    // first test, but only ":es" stood after the '='.
    if (out.subtitleFile.empty()) {
        error = "'" + value + "' names no subtitle file after the '='";
        return false;
    }
    out.option = value;
    return true;
}

bool parseSubtitles(const DvdOptions& options, std::vector<SubtitleOption>& subtitles, std::vector<std::string>& errors)
{
    const std::size_t before = errors.size();
    for (const std::string& value : options.subtitles) {
        SubtitleOption subtitle;
        std::string error;
        if (parseSubtitleOption(value, subtitle, error)) {
            subtitles.push_back(subtitle);
        } else {
            errors.push_back("--subtitles: " + error);
        }
    }
    return errors.size() == before;
}

bool parseChapters(const DvdOptions& options, std::vector<ChapterOption>& chapters, std::vector<std::string>& errors)
{
    const std::size_t before = errors.size();
    for (const std::string& value : options.chapters) {
        ChapterOption chapter;
        std::string error;
        if (parseChapterOption(value, chapter, error)) {
            chapters.push_back(chapter);
        } else {
            errors.push_back("--chapters: " + error);
        }
    }
    return errors.size() == before;
}

OptionValues parseOptionValues(const DvdOptions& options, std::vector<std::string>& errors)
{
    OptionValues values;
    // The returned flags are dropped on purpose of reporting everything: a failure in one list
    // does not stop the next. The caller learns of failure only through `errors`, and the returned
    // lists then lack the refused values.
    parseTitlesAndTexts(options, values.titles, values.texts, errors);
    parseChapters(options, values.chapters, errors);
    parseSubtitles(options, values.subtitles, errors);
    parseMenus(options, values.sounds, values.playAll, errors);
    return values;
}

}  // namespace kestrel::dvd
