/*
 * Turns the bytes of a subtitle file into cues with times, styled lines and a place on the
 * picture. Control runs from loading the file to making its text UTF-8, splitting it into lines,
 * picking a format and handing the lines to one of two parsers, one for SubRip and WebVTT blocks
 * and one for ASS sections. Both gather a cue's words in a CueText, which carries the current
 * italic and bold state from tag to tag. While parsing, lines and fields are views into the text,
 * so that buffer has to outlive them; the finished cues own their strings. Separately, oneAtATime
 * cuts overlapping cues into a sequence and expects them sorted by start.
 */
#include "subtitles/subtitle_reader.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

namespace kestrel::subtitles {

namespace {

// ---- text helpers --------------------------------------------------------------------------------

std::string_view trim(std::string_view s)
{
    // The result is a view into the caller's characters, not a copy. A line feed is not stripped,
    // and neither is a UTF-8 non-breaking space, so text made of those does not count as blank.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// substr clamps to the length of s, so a text shorter than the prefix compares unequal instead of
// being read past its end.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The sizes are compared first because std::equal reads as many characters from b as a has.
// tolower is undefined for negative values, hence the casts to unsigned char.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The text's lines, without their line ends.
std::vector<std::string_view> linesOf(std::string_view text)
{
    // A text that ends in a line feed yields one more, empty line, and an empty text yields one
    // empty line, so the result is never empty. Index i is line i + 1 of the file, which the error
    // messages rely on.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

bool validUtf8(std::string_view s)
{
    // Works by the shape of the bytes: the lead byte says how many bytes of the form 10xxxxxx must
    // follow. A Latin-1 é (0xE9) before a space fails, because 0xE9 announces two such bytes and a
    // space is not one.
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // A count of 4 marks a byte that cannot start a character: a stray continuation byte, or
        // 0xF8 and above.
        const std::size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        // For a multi-byte character this is true when its last byte would lie past the end. The
        // added 1 keeps an ASCII character in the last position valid.
        if (extra > 3 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

// A number of at most nine digits; nullopt otherwise.
std::optional<std::int64_t> digits(std::string_view s)
{
    // Nine digits come to 999,999,999 at most, which fits an int, so callers can narrow the result
    // without loss. A sign, a space or an empty text gives nullopt.
    if (s.empty() || s.size() > 9) {
        return std::nullopt;
    }
    std::int64_t n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

// "[H:]MM:SS<sep>fff" in milliseconds: SubRip's "00:01:02,500", WebVTT's "01:02.500", ASS's
// "0:01:02.50" (hundredths). The fraction is read as a decimal fraction of any length.
std::optional<std::int64_t> clockTime(std::string_view s)
{
    s = trim(s);
    // The last comma or point separates the fraction. "00:01:02,500" leaves the parts 0, 1 and 2
    // and the fraction 500: 62 seconds and 500 ms, so 62500. Without a separator the fraction
    // stays empty and adds nothing.
    const std::size_t sep = s.find_last_of(",.");
    std::string_view fraction;
    if (sep != std::string_view::npos) {
        fraction = s.substr(sep + 1);
        s = s.substr(0, sep);
    }
    std::vector<std::int64_t> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = s.find(':', start);
        const std::optional<std::int64_t> part = digits(s.substr(start, colon == std::string_view::npos ? s.size() - start : colon - start));
        if (!part) {
            return std::nullopt;
        }
        parts.push_back(*part);
        if (colon == std::string_view::npos) {
            break;
        }
        start = colon + 1;
    }
    // Two parts are minutes and seconds, three have the hours in front; a bare number of seconds
    // is refused.
    if (parts.size() < 2 || parts.size() > 3) {
        return std::nullopt;
    }
    const std::int64_t hours = parts.size() == 3 ? parts[0] : 0;
    const std::int64_t minutes = parts[parts.size() - 2];
    const std::int64_t seconds = parts.back();
    if (minutes > 59 || seconds > 59 || hours > 999) {
        return std::nullopt;
    }
    std::int64_t ms = 0;
    // The first digit is worth 100 ms, the next 10, then 1, so "50" and "500" both give 500. From
    // the fourth digit on the scale is 0: further digits add nothing but must still be digits.
    std::int64_t scale = 100;
    for (const char c : fraction) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        ms += (c - '0') * scale;
        scale /= 10;
    }
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + ms;
}

// ---- markup --------------------------------------------------------------------------------------

// Builds the lines of a cue span by span.
class CueText {
public:
    // Adds text in the style that italic and bold hold at this moment, so a tag reader sets those
    // before passing on the words that follow the tag.
    void text(std::string_view s)
    {
        if (s.empty()) {
            return;
        }
        if (lines_.empty()) {
            lines_.emplace_back();
        }
        std::vector<Span>& spans = lines_.back().spans;
        // Text in an unchanged style extends the last span, so neighbouring spans of a line differ
        // in style even when a tag repeats what already holds.
        if (!spans.empty() && spans.back().italic == italic && spans.back().bold == bold) {
            spans.back().text += s;
        } else {
            spans.push_back(Span{std::string(s), italic, bold});
        }
    }
    void newLine()
    {
        // A break before any text has to leave an empty first line behind it, so the first call
        // creates two lines. lines() removes the leading one again if nothing fills it.
        if (lines_.empty()) {
            lines_.emplace_back();
        }
        lines_.emplace_back();
    }
    // The lines without empty ones at either end.
    std::vector<Line> lines() const
    {
        // Works on a copy and keeps blank lines between lines of text. A cue of nothing but spaces
        // comes out as an empty list, which the parsers take as the sign to drop it.
        std::vector<Line> out = lines_;
        while (!out.empty() && out.back().empty()) {
            out.pop_back();
        }
        while (!out.empty() && out.front().empty()) {
            out.erase(out.begin());
        }
        return out;
    }

    // The style of the text still to come. It outlives line breaks, so a tag opened on one line of
    // a cue holds on the next.
    bool italic = false;
    bool bold = false;

private:
    std::vector<Line> lines_;
};

// HTML-like entities of SubRip and WebVTT.
std::string entities(std::string_view s)
{
    // One pass, and what was put in is not looked at again: "&amp;lt;" becomes "&lt;", not "<". A
    // name that is not in this table stays as it was written.
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\xC2\xA0"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool replaced = false;
        if (s[i] == '&') {
            for (const auto& [name, value] : kEntities) {
                if (startsWith(s.substr(i), name)) {
                    out += value;
                    // One less than the name's length, because the loop's own step passes the last
                    // character.
                    i += std::string_view(name).size() - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out += s[i];
        }
    }
    return out;
}

// ASS override tags that matter here, from the inside of a {...} block.
struct Overrides {
    // An empty optional means the block does not mention the property, so the caller keeps its
    // current state. When a block sets a property twice, the later tag wins.
    std::optional<bool> italic;
    std::optional<bool> bold;
    std::optional<int> alignment;
    // In the script's own coordinates, as written; assText turns them into fractions of the
    // picture.
    std::optional<std::pair<double, double>> position;
    std::optional<int> drawing;   // \p: draw mode, its text is not words
    bool reset = false;           // \r: back to the style
};

std::optional<double> number(std::string_view s)
{
    // The whole text must be a number: "12px" gives nullopt, while blanks around it are dropped.
    s = trim(s);
    if (s.empty() || s.size() > 24) {
        return std::nullopt;
    }
    // strtod reads up to a terminating null, which a view does not promise, so it gets a string of
    // its own.
    const std::string text(s);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() ? std::optional<double>(value) : std::nullopt;
}

// Legacy SSA alignment (1-3 bottom, 5-7 top, 9-11 middle) as a keypad number.
int keypadOfLegacy(int legacy)
{
    // 6, top centre, becomes 8, and 10, middle centre, becomes 5. Numbers outside the three
    // ranges, such as 4 or 8, fall back to bottom centre.
    if (legacy >= 1 && legacy <= 3) {
        return legacy;
    }
    if (legacy >= 5 && legacy <= 7) {
        return legacy + 2;
    }
    if (legacy >= 9 && legacy <= 11) {
        return legacy - 5;
    }
    return kBottomCentre;
}

Overrides readOverrides(std::string_view block)
{
    // A tag runs from its backslash to the next one: "\an8\i1" is read as "an8" and then "i1".
    // Characters before the first backslash are ignored, and so are tags that no branch below
    // knows.
    Overrides o;
    std::size_t i = 0;
    while ((i = block.find('\\', i)) != std::string_view::npos) {
        std::size_t end = block.find('\\', i + 1);
        // A tag with parentheses may hold backslashes in them.
        const std::size_t open = block.find('(', i);
        // The parenthesis counts only if it opens before the next backslash, that is, inside this
        // tag. In "\t(0,500,\i1)\b1" the first tag reaches to the closing parenthesis, so the \i1
        // within it is not applied, and \b1 is read next. An unclosed parenthesis takes the rest
        // of the block.
        if (open != std::string_view::npos && (end == std::string_view::npos || open < end)) {
            const std::size_t close = block.find(')', open);
            end = close == std::string_view::npos ? block.size() : block.find('\\', close);
        }
        const std::string_view tag = block.substr(i + 1, (end == std::string_view::npos ? block.size() : end) - i - 1);
        // end lies beyond i, so the search moves forward each time and the loop comes to an end.
        i = end == std::string_view::npos ? block.size() : end;
        const auto value = [&tag](std::size_t from) { return digits(trim(tag.substr(from))); };
        // The order and strictness of these tests keep tags with a common start apart: "an" comes
        // before "a", and "b", "a" and "p" need a digit after them, so that \bord2, \alpha or
        // \pbo0 are not taken for bold, alignment or draw mode.
        if (tag == "i" || tag == "i1") {
            o.italic = true;
        } else if (tag == "i0") {
            o.italic = false;
        } else if (tag == "b0") {
            o.bold = false;
        } else if (tag == "b" || (startsWith(tag, "b") && tag.size() > 1 && std::isdigit(static_cast<unsigned char>(tag[1])))) {
            // A plain \b counts as 1, and a font weight such as \b700 means bold just as \b1 does.
            const std::optional<std::int64_t> weight = tag.size() > 1 ? value(1) : std::optional<std::int64_t>(1);
            o.bold = weight && *weight != 0;
        } else if (startsWith(tag, "an")) {
            // A number outside 1 to 9 leaves the alignment unset. The layout derives row and
            // column from (alignment - 1) / 3 and % 3, which gives 0 to 2 just for this range.
            if (const std::optional<std::int64_t> a = value(2); a && *a >= 1 && *a <= 9) {
                o.alignment = int(*a);
            }
        } else if (startsWith(tag, "a") && tag.size() > 1 && std::isdigit(static_cast<unsigned char>(tag[1]))) {
            if (const std::optional<std::int64_t> a = value(1)) {
                // Unlike \an, a number without a meaning is not ignored here: it sets bottom
                // centre.
                o.alignment = keypadOfLegacy(int(*a));
            }
        } else if (startsWith(tag, "pos(") || startsWith(tag, "move(")) {
            // The first two arguments are used, so \move(100,50,300,50) places the text at its
            // starting point, 100, 50. The second comma, if there is one, ends the y value.
            const std::size_t from = tag.find('(') + 1;
            const std::size_t to = tag.find(')', from);
            const std::string_view args = tag.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
            const std::size_t comma = args.find(',');
            if (comma != std::string_view::npos) {
                const std::size_t second = args.find(',', comma + 1);
                const std::optional<double> x = number(args.substr(0, comma));
                const std::optional<double> y = number(args.substr(comma + 1, second == std::string_view::npos ? std::string_view::npos : second - comma - 1));
                if (x && y) {
                    o.position = std::make_pair(*x, *y);
                }
            }
        } else if (startsWith(tag, "p") && tag.size() > 1 && std::isdigit(static_cast<unsigned char>(tag[1]))) {
            if (const std::optional<std::int64_t> p = value(1)) {
                o.drawing = int(*p);
            }
        } else if (startsWith(tag, "r")) {
            o.reset = true;
        }
    }
    return o;
}

// SubRip's and WebVTT's tags: <i>, <b> (and <u>, <font ...>, <c.class>, <v Name>, timestamps,
// which change nothing here); SubRip files also carry ASS blocks such as {\an8}.
void htmlLikeText(std::string_view text, CueText& out, int& alignment)
{
    // Appends one line of a cue. The style lives in out, so <i> on one line lasts until </i> on a
    // later one; alignment is written when an ASS block names one and is otherwise left as the
    // caller set it.
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '<') {
            const std::size_t close = text.find('>', i);
            // A "<" that is never closed is no tag and falls through to the text, so "a < b" is
            // shown as written.
            if (close != std::string_view::npos) {
                std::string_view tag = trim(text.substr(i + 1, close - i - 1));
                const bool ending = !tag.empty() && tag.front() == '/';
                if (ending) {
                    tag.remove_prefix(1);
                }
                // The name ends at a space, a dot or a tab: "<i.loud>" is read as "i". Tags with
                // other names are cut from the text without effect.
                const std::string_view name = tag.substr(0, tag.find_first_of(" .\t"));
                if (equalsNoCase(name, "i")) {
                    out.italic = !ending;
                } else if (equalsNoCase(name, "b")) {
                    out.bold = !ending;
                }
                i = close + 1;
                continue;
            }
        }
        // The backslash tells an ASS block from ordinary braces: "{sighs}" is shown as words. Of a
        // block's tags only alignment, italic and bold have an effect here.
        if (c == '{' && i + 1 < text.size() && text[i + 1] == '\\') {
            const std::size_t close = text.find('}', i);
            if (close != std::string_view::npos) {
                const Overrides o = readOverrides(text.substr(i + 1, close - i - 1));
                if (o.alignment) {
                    alignment = *o.alignment;
                }
                if (o.italic) {
                    out.italic = *o.italic;
                }
                if (o.bold) {
                    out.bold = *o.bold;
                }
                i = close + 1;
                continue;
            }
        }
        // Searching from i + 1 takes a "<" or "{" that began no tag as text and guarantees
        // progress. Entities are replaced after the tags have been cut, so "&lt;i&gt;" shows as
        // <i> and does not switch to italic.
        const std::size_t next = text.find_first_of("<{", i + 1);
        out.text(entities(text.substr(i, (next == std::string_view::npos ? text.size() : next) - i)));
        i = next == std::string_view::npos ? text.size() : next;
    }
}

void finish(Track& track)
{
    // Stable, so cues with the same start keep the file's order, which is also the order in which
    // oneAtATime stacks their lines. That function relies on this sorting.
    std::stable_sort(track.cues.begin(), track.cues.end(),
                     [](const Cue& a, const Cue& b) { return a.startMs < b.startMs; });
}

bool tooMany(const Track& track, int line, ReadError& error)
{
    // Asked before a cue is added, so the track never holds more than kMaxCues. On true the error
    // is filled in and the caller gives up.
    if (track.cues.size() < kMaxCues) {
        return false;
    }
    error = ReadError{line, "more than " + std::to_string(kMaxCues) + " cues"};
    return true;
}

// "00:01:02,500 --> 00:01:04,000[ settings]": the times, and the settings after them.
bool timing(std::string_view line, std::int64_t& start, std::int64_t& end, std::string_view& settings)
{
    const std::size_t arrow = line.find("-->");
    if (arrow == std::string_view::npos) {
        return false;
    }
    std::string_view rest = trim(line.substr(arrow + 3));
    // The end time reaches to the first blank and the rest is settings: in "00:01.000 -->
    // 00:04.000 line:0" they are "line:0". Without a blank both substr calls take the whole text,
    // since npos means to the end.
    const std::size_t space = rest.find_first_of(" \t");
    settings = space == std::string_view::npos ? std::string_view() : trim(rest.substr(space));
    const std::optional<std::int64_t> from = clockTime(line.substr(0, arrow));
    const std::optional<std::int64_t> to = clockTime(rest.substr(0, space));
    // start and end are written only when both times can be read.
    if (!from || !to) {
        return false;
    }
    start = *from;
    end = *to;
    return true;
}

// ---- SubRip and WebVTT ---------------------------------------------------------------------------

bool readCueBlocks(const std::vector<std::string_view>& lines, bool webvtt, Track& track, ReadError& error)
{
    // WebVTT's first line is its signature, which detectFormat has already matched. After that, a
    // round of the loop takes one block: an optional identifier, the times, then text up to a
    // blank line.
    std::size_t i = webvtt ? 1 : 0;
    while (i < lines.size()) {
        if (trim(lines[i]).empty()) {
            ++i;
            continue;
        }
        const std::size_t blockStart = i;
        // WebVTT's NOTE, STYLE and REGION blocks hold no cue.
        if (webvtt && (startsWith(lines[i], "NOTE") || startsWith(lines[i], "STYLE") || startsWith(lines[i], "REGION"))) {
            while (i < lines.size() && !trim(lines[i]).empty()) {
                ++i;
            }
            continue;
        }
        // An identifier (SubRip's number, WebVTT's optional name) before the timing.
        if (lines[i].find("-->") == std::string_view::npos) {
            ++i;
        }
        // At most one line was passed as an identifier, so this catches both a file that ends
        // there and a block whose second line has no times. The message quotes the block's first
        // line, cut to 60 bytes.
        if (i >= lines.size() || lines[i].find("-->") == std::string_view::npos) {
            error = ReadError{int(blockStart) + 1,
                              "\"" + std::string(trim(lines[blockStart]).substr(0, 60)) +
                                  "\" is not a cue: a cue starts with its times, as in 00:01:02,500 --> 00:01:04,000"};
            return false;
        }
        Cue cue;
        std::string_view settings;
        if (!timing(lines[i], cue.startMs, cue.endMs, settings)) {
            error = ReadError{int(i) + 1, "\"" + std::string(trim(lines[i]).substr(0, 60)) +
                                              "\" are not a cue's times (HH:MM:SS,mmm --> HH:MM:SS,mmm)"};
            return false;
        }
        // Equal times are refused as well, and one such cue fails the whole file; readAss skips a
        // line like that instead.
        if (cue.endMs <= cue.startMs) {
            error = ReadError{int(i) + 1, "the cue ends before it starts"};
            return false;
        }
        if (webvtt) {
            // "line:10%" or "line:0": a cue at the top.
            const std::size_t at = settings.find("line:");
            if (at != std::string_view::npos) {
                std::string_view value = settings.substr(at + 5);
                value = value.substr(0, value.find_first_of(" ,%\t"));
                const std::optional<double> line = number(value);
                const bool percent = settings.find('%', at) != std::string_view::npos;
                // "line:10%" is a percentage under 50 and "line:2" a row under 4, so both move the
                // cue to 8, top centre. "line:90%" keeps the default place.
                if (line && ((percent && *line < 50) || (!percent && *line >= 0 && *line < 4))) {
                    cue.alignment = 8;
                }
            }
        }
        ++i;
        CueText text;
        bool first = true;
        while (i < lines.size() && !trim(lines[i]).empty()) {
            // Breaks go between lines, so a cue of three lines gets two.
            if (!first) {
                text.newLine();
            }
            first = false;
            // The alignment goes in by reference, so an {\an8} in the text replaces what the
            // settings chose.
            htmlLikeText(lines[i], text, cue.alignment);
            ++i;
        }
        cue.lines = text.lines();
        // A cue without words, for instance one of tags alone, is dropped before the limit is
        // checked and so does not count towards it.
        if (!cue.lines.empty()) {
            if (tooMany(track, int(blockStart) + 1, error)) {
                return false;
            }
            track.cues.push_back(std::move(cue));
        }
    }
    // A file of blank lines gets here too: that is success with no cues.
    return true;
}

// ---- ASS and SSA ----------------------------------------------------------------------------------

struct Style {
    // These defaults also serve a Dialogue line whose style is not known.
    bool italic = false;
    bool bold = false;
    int alignment = kBottomCentre;
};

// The fields of a line of a Format-ordered section: "Dialogue: 0,0:00:01.00,...". The last
// field takes the rest, commas and all.
std::vector<std::string_view> fields(std::string_view values, std::size_t count)
{
    // With a count of 3, "a, b, c, d" gives "a", "b" and " c, d": the last field is not trimmed,
    // because blanks in a Dialogue's text belong to it. Too few commas give fewer fields than
    // asked for, which the caller has to check.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (out.size() + 1 < count) {
        const std::size_t comma = values.find(',', start);
        if (comma == std::string_view::npos) {
            break;
        }
        out.push_back(trim(values.substr(start, comma - start)));
        start = comma + 1;
    }
    out.push_back(values.substr(std::min(start, values.size())));
    return out;
}

std::vector<std::string> formatNames(std::string_view values)
{
    // A name's position here is the position of its value in the lines that follow the Format
    // line. Names are put in lower case, so indexOf has to be given lower-case names.
    std::vector<std::string> names;
    for (const std::string_view name : fields(values, 64)) {
        std::string lower;
        for (const char c : trim(name)) {
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        }
        names.push_back(lower);
    }
    return names;
}

int indexOf(const std::vector<std::string>& names, const char* name)
{
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int(it - names.begin());
}

void assText(std::string_view text, const Style& style, bool softBreaks, double playX, double playY, Cue& cue)
{
    // Plain characters collect in run until the style or the line changes; flush then hands them
    // over in the style they were read under. The cue gets its alignment, its lines and, if the
    // text names a position, x and y.
    CueText out;
    out.italic = style.italic;
    out.bold = style.bold;
    cue.alignment = style.alignment;
    int drawing = 0;
    std::size_t i = 0;
    std::string run;
    const auto flush = [&] {
        // In draw mode the run holds drawing commands and is thrown away: "{\p1}m 0 0 l 10
        // 0{\p0}Hi" leaves "Hi".
        if (!run.empty() && drawing == 0) {
            out.text(run);
        }
        run.clear();
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{') {
            const std::size_t close = text.find('}', i);
            if (close != std::string_view::npos) {
                // Must come before the block is applied, since the text gathered so far belongs to
                // the old style and draw mode.
                flush();
                const Overrides o = readOverrides(text.substr(i + 1, close - i - 1));
                if (o.reset) {
                    out.italic = style.italic;
                    out.bold = style.bold;
                }
                // value_or keeps the current state for a tag the block does not name.
                out.italic = o.italic.value_or(out.italic);
                out.bold = o.bold.value_or(out.bold);
                if (o.alignment) {
                    cue.alignment = *o.alignment;
                }
                // Stored as fractions, so the layout does not need the script's resolution:
                // \pos(192,72) in a 384 x 288 script becomes 0.5 and 0.25. A point outside the
                // script's picture is moved to its edge.
                if (o.position && playX > 0 && playY > 0) {
                    cue.x = std::clamp(o.position->first / playX, 0.0, 1.0);
                    cue.y = std::clamp(o.position->second / playY, 0.0, 1.0);
                }
                if (o.drawing) {
                    drawing = *o.drawing;
                }
                i = close + 1;
                continue;
            }
        }
        // \N always breaks the line, \n breaks it or becomes a space depending on softBreaks, and
        // \h becomes a non-breaking space, at which the layout does not wrap. Any other backslash
        // is kept as text.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == 'N' || text[i + 1] == 'n' || text[i + 1] == 'h')) {
            const char what = text[i + 1];
            if (what == 'N' || (what == 'n' && !softBreaks)) {
                flush();
                out.newLine();
            } else if (what == 'n') {
                run += ' ';
            } else {
                run += "\xC2\xA0";
            }
            i += 2;
            continue;
        }
        run += c;
        ++i;
    }
    // The text after the last block or break is still waiting in run.
    flush();
    cue.lines = out.lines();
}

bool readAss(const std::vector<std::string_view>& lines, Track& track, ReadError& error)
{
    // Everything is read in a single pass, so styles, PlayResX, PlayResY and WrapStyle affect just
    // the Dialogue lines that come after them.
    std::string section;
    std::vector<std::string> styleFormat;
    std::vector<std::string> eventFormat;
    std::map<std::string, Style> styles;
    double playX = 0;
    double playY = 0;
    bool softBreaks = true;   // \n is a line break only with WrapStyle 2
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            // The name is kept in lower case with its brackets. Lines of a section that no branch
            // below names are passed over.
            section.clear();
            for (const char c : line) {
                section += char(std::tolower(static_cast<unsigned char>(c)));
            }
            continue;
        }
        // The first colon ends the key; those in the times come later and stay in the values.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;   // what ASS readers skip too
        }
        const std::string_view key = trim(line.substr(0, colon));
        const std::string_view values = trim(line.substr(colon + 1));
        if (section == "[script info]") {
            if (key == "PlayResX") {
                // 0 stands for not given or not readable, and the Dialogue branch then puts in a
                // default.
                playX = number(values).value_or(0);
            } else if (key == "PlayResY") {
                playY = number(values).value_or(0);
            } else if (key == "WrapStyle") {
                softBreaks = values != "2";
            }
        } else if (section == "[v4+ styles]" || section == "[v4 styles]") {
            if (key == "Format") {
                styleFormat = formatNames(values);
            } else if (key == "Style") {
                if (styleFormat.empty()) {
                    error = ReadError{int(i) + 1, "a Style line before the styles' Format line"};
                    return false;
                }
                const std::vector<std::string_view> f = fields(values, styleFormat.size());
                const auto field = [&](const char* name) -> std::string_view {
                    // A column that the Format line does not name, or that the line is too short
                    // for, reads as empty, which leaves the style's default in place.
                    const int at = indexOf(styleFormat, name);
                    return at >= 0 && std::size_t(at) < f.size() ? trim(f[std::size_t(at)]) : std::string_view();
                };
                Style style;
                // ASS writes true as -1; 1 is accepted as well.
                style.italic = field("italic") == "-1" || field("italic") == "1";
                style.bold = field("bold") == "-1" || field("bold") == "1";
                const std::optional<std::int64_t> alignment = digits(field("alignment"));
                if (alignment) {
                    // The two sections number alignments differently: 6 is top centre in [V4
                    // Styles] and becomes 8, but is middle right in [V4+ Styles] and stays 6.
                    style.alignment = section == "[v4 styles]" ? keypadOfLegacy(int(*alignment))
                                      : *alignment >= 1 && *alignment <= 9 ? int(*alignment)
                                                                           : kBottomCentre;
                }
                styles[std::string(field("name"))] = style;
            }
        } else if (section == "[events]") {
            if (key == "Format") {
                eventFormat = formatNames(values);
                // Text has to be last because only the last field may contain commas, and its
                // words are taken from f.back(). Checking Start and End here means their indexes
                // cannot be -1 when a Dialogue line is read.
                if (indexOf(eventFormat, "start") < 0 || indexOf(eventFormat, "end") < 0 ||
                    eventFormat.empty() || eventFormat.back() != "text") {
                    error = ReadError{int(i) + 1, "the events' Format line must name Start, End and, last, Text"};
                    return false;
                }
            } else if (key == "Dialogue") {
                if (eventFormat.empty()) {
                    // The usual order, for files without a Format line.
                    eventFormat = {"layer", "start", "end", "style", "name", "marginl", "marginr", "marginv", "effect", "text"};
                }
                const std::vector<std::string_view> f = fields(values, eventFormat.size());
                // fields never returns more than it was asked for, so a difference means that
                // commas are missing.
                if (f.size() != eventFormat.size()) {
                    error = ReadError{int(i) + 1, "the Dialogue line has " + std::to_string(f.size()) + " of its " +
                                                      std::to_string(eventFormat.size()) + " fields"};
                    return false;
                }
                Cue cue;
                const std::optional<std::int64_t> start = clockTime(f[std::size_t(indexOf(eventFormat, "start"))]);
                const std::optional<std::int64_t> end = clockTime(f[std::size_t(indexOf(eventFormat, "end"))]);
                if (!start || !end) {
                    error = ReadError{int(i) + 1, "the Dialogue line's times are not of the form H:MM:SS.CC"};
                    return false;
                }
                if (*end <= *start) {
                    continue;   // shown for no time: ASS players skip it too
                }
                cue.startMs = *start;
                cue.endMs = *end;
                const int styleAt = indexOf(eventFormat, "style");
                Style style;
                if (styleAt >= 0) {
                    std::string_view name = trim(f[std::size_t(styleAt)]);
                    // A star before the style's name is not part of it: "*Default" looks up
                    // "Default".
                    if (!name.empty() && name.front() == '*') {
                        name.remove_prefix(1);
                    }
                    const auto it = styles.find(std::string(name));
                    if (it != styles.end()) {
                        style = it->second;
                    }
                }
                // Each side of the script's resolution falls back on its own, so the divisors for
                // \pos are above zero.
                assText(f.back(), style, softBreaks, playX > 0 ? playX : 384, playY > 0 ? playY : 288, cue);
                if (!cue.lines.empty()) {
                    if (tooMany(track, int(i) + 1, error)) {
                        return false;
                    }
                    track.cues.push_back(std::move(cue));
                }
            }
        }
    }
    if (eventFormat.empty() && track.cues.empty()) {
        error = ReadError{0, "it has no [Events] section with Dialogue lines"};
        return false;
    }
    return true;
}

}  // namespace

// Cuts time at each start and end and makes one cue per slice from those that run in it. A from 0
// to 4000 and B from 2000 to 6000 give A until 2000, A with B's lines below it until 4000, then B
// until 6000. The cues must be sorted by start, because the inner loop stops at the first one that
// starts too late.
std::vector<Cue> oneAtATime(const std::vector<Cue>& cues)
{
    std::vector<std::int64_t> bounds;
    for (const Cue& cue : cues) {
        bounds.push_back(cue.startMs);
        bounds.push_back(cue.endMs);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    std::vector<Cue> out;
    std::vector<std::size_t> previous;
    std::size_t first = 0;   // cues before it have ended
    for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
        const std::int64_t from = bounds[b];
        const std::int64_t to = bounds[b + 1];
        std::vector<std::size_t> shown;
        // Stops at the first cue still running, so a long one keeps shorter, ended cues behind it
        // in the search; the test below leaves those out.
        while (first < cues.size() && cues[first].endMs <= from) {
            ++first;
        }
        for (std::size_t i = first; i < cues.size() && cues[i].startMs < to; ++i) {
            // Since each start and end is a bound, no cue begins or ends inside a slice: it covers
            // the slice wholly or not at all.
            if (cues[i].startMs <= from && cues[i].endMs >= to) {
                shown.push_back(i);
            }
        }
        if (shown.empty()) {
            // Forgetting the last set keeps the next cue from being joined to one before the gap.
            previous.clear();
            continue;
        }
        // Neighbouring slices show the same cues when the bound between them comes from a cue that
        // lasts no time. The last result is then made longer, so the same text is not issued
        // twice.
        if (shown == previous) {
            out.back().endMs = to;
            continue;
        }
        // Alignment and position are those of the cue that comes first; the others add just their
        // lines.
        Cue cue = cues[shown.front()];
        cue.startMs = from;
        cue.endMs = to;
        for (std::size_t k = 1; k < shown.size(); ++k) {
            const std::vector<Line>& more = cues[shown[k]].lines;
            cue.lines.insert(cue.lines.end(), more.begin(), more.end());
        }
        out.push_back(std::move(cue));
        previous = shown;
    }
    return out;
}

bool Line::empty() const
{
    // A line without spans is empty too, since all_of is true for an empty range.
    return std::all_of(spans.begin(), spans.end(), [](const Span& s) { return trim(s.text).empty(); });
}

SubtitleFormat detectFormat(std::string_view text)
{
    // Repeated from readSubtitles so that a direct call with a file's raw bytes works as well.
    if (startsWith(text, "\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    if (startsWith(text, "WEBVTT")) {
        return SubtitleFormat::WebVtt;
    }
    // The first line that is neither blank nor a ";" comment decides: a known ASS section name
    // means ASS, anything else SubRip. Looking at 4096 bytes at most keeps this cheap for a large
    // text.
    for (const std::string_view line : linesOf(text.substr(0, 4096))) {
        const std::string_view t = trim(line);
        if (t.empty() || t.front() == ';') {
            continue;
        }
        return equalsNoCase(t, "[Script Info]") || equalsNoCase(t, "[Events]") || equalsNoCase(t, "[V4+ Styles]") ||
                       equalsNoCase(t, "[V4 Styles]")
                   ? SubtitleFormat::Ass
                   : SubtitleFormat::SubRip;
    }
    return SubtitleFormat::SubRip;
}

const char* formatName(SubtitleFormat format)
{
    switch (format) {
    case SubtitleFormat::SubRip:
        return "SubRip";
    case SubtitleFormat::WebVtt:
        return "WebVTT";
    case SubtitleFormat::Ass:
        return "ASS";
    }
    return "subtitles";
}

bool readSubtitles(std::string_view text, Track& track, ReadError& error)
{
    // Both results are cleared first, so nothing from an earlier call remains.
    track = Track{};
    error = ReadError{};
    // Declared out here because text, and then lines, may point into it until parsing is over.
    std::string converted;
    // A byte order mark is taken to settle the encoding, so only text without one is checked and
    // perhaps converted.
    if (startsWith(text, "\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    } else if (!validUtf8(text)) {
        // Windows-1252's letters are Latin-1's where it matters for subtitles.
        converted = QString::fromLatin1(text.data(), qsizetype(text.size())).toUtf8().toStdString();
        text = converted;
    }
    const std::vector<std::string_view> lines = linesOf(text);
    bool ok = false;
    switch (detectFormat(text)) {
    case SubtitleFormat::WebVtt:
        ok = readCueBlocks(lines, true, track, error);
        break;
    case SubtitleFormat::Ass:
        ok = readAss(lines, track, error);
        break;
    case SubtitleFormat::SubRip:
        ok = readCueBlocks(lines, false, track, error);
        break;
    }
    if (!ok) {
        // The cues read before the error are dropped, so the caller gets a whole track or an empty
        // one.
        track = Track{};
        return false;
    }
    finish(track);
    return true;
}

bool readSubtitleFile(const std::filesystem::path& file, Track& track, std::string& error)
{
    std::error_code code;
    // With an error code file_size does not throw, so a file that is not there comes back as a
    // message. The size is checked before any memory is set aside for the text.
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code) {
        error = code.message();
        return false;
    }
    if (size > kMaxSubtitleBytes) {
        error = "at " + std::to_string(size / (1024 * 1024)) + " MiB it is too large to be subtitles";
        return false;
    }
    // Binary, so that no line ends are translated and the bytes read match the size asked for
    // above.
    std::ifstream in(file, std::ios::binary);
    std::string text(std::size_t(size), '\0');
    // This also catches a file that could not be opened and one that has become shorter since its
    // size was taken.
    if (!in.read(text.data(), std::streamsize(text.size()))) {
        error = "it cannot be read";
        return false;
    }
    ReadError problem;
    if (!readSubtitles(text, track, problem)) {
        error = (problem.line > 0 ? "line " + std::to_string(problem.line) + ": " : std::string()) + problem.text;
        return false;
    }
    return true;
}

}  // namespace kestrel::subtitles
