/*
 * Reads a disc's options from a TOML text and writes them back as one, both driven by the table
 * kDiscOptions, whose entries give an option's key, its kind, its member of DvdOptions and where
 * paths sit in its value. Reading passes the text through hiddenFromToml, the parser and the
 * version check, then takes it key by key, gathering problems beside the options. Paths are
 * absolute in the options that are read and, where they share folders with the project, relative
 * in the text; pathSpans finds them and rewritePaths changes them in both directions. Laying a
 * command line over a project and checking values walk the same table, so an option's row decides
 * how each step treats it.
 */
#include "project/disc_project.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

// Both macros must stand before the include to take effect. Without exceptions toml::parse returns
// a result that is tested for failure, which Reader::read relies on.
#define TOML_EXCEPTIONS 0
// Nothing here prints through the library: projectText builds its TOML by hand.
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include "dvd/disc_plan.h"
#include "dvd/dvd_request.h"
#include "dvd/film_options.h"
#include "dvd/size_model.h"
#include "imaging/file_spec.h"

namespace kestrel::project {

namespace fs = std::filesystem;

namespace {

using Kind = ProjectProblem::Kind;

std::string path(const fs::path& p) { return pathToUtf8(p); }

// Whether `text` is UTF-8 without control characters other than tab (what a project keeps
// without escapes a person would stumble on: a name with a line break is still written, as \n).
bool validUtf8(std::string_view text)
{
    // Bytes that are not UTF-8 decode to U+FFFD, which encodes back as EF BF BD, so the round trip
    // differs from the input and the comparison fails.
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8() ==
           QByteArray(text.data(), qsizetype(text.size()));
}

// A path of a value made absolute from `base`.
std::string absoluteFrom(const fs::path& base, std::string_view value)
{
    // The normalising works on the text alone, so it serves files that do not exist, and it
    // follows no symbolic links. From /films/disc, "../a.mkv" becomes /films/a.mkv.
    const fs::path p = pathFromUtf8(std::string(value));
    return path((p.is_absolute() ? p : base / p).lexically_normal());
}

// `absolute` as the project keeps it: relative to `folder` when they share more than the
// root, so that moving the folder with its films keeps them found; absolute otherwise.
std::string relativeTo(const fs::path& folder, std::string_view absolute)
{
    const fs::path p = pathFromUtf8(std::string(absolute));
    // A relative path has no base here, so it is handed back as it came; projectText passes its
    // paths through absoluteFrom first.
    if (!p.is_absolute()) {
        return std::string(absolute);
    }
    // Counts the leading components both paths share. /films/a.mkv and the folder /films/disc
    // share "/" and "films", which makes 2 and gives "../a.mkv"; /mnt/a.mkv shares only "/", which
    // makes 1, and stays absolute.
    auto a = p.begin();
    auto b = folder.begin();
    int common = 0;
    for (; a != p.end() && b != folder.end() && *a == *b; ++a, ++b) {
        ++common;
    }
    if (common <= 1) {
        return std::string(absolute);   // only the root in common
    }
    const fs::path relative = p.lexically_relative(folder);
    // An empty result means that no relative form exists, and the absolute path is kept instead.
    return relative.empty() ? std::string(absolute) : path(relative);
}

// Every path in `value` rewritten by `rewrite`.
template <typename Rewrite>
std::string rewritePaths(PathsIn paths, const std::string& value, Rewrite rewrite)
{
    std::string out = value;
    // The spans are offsets into `value`, which stays untouched while `out` changes, so the text
    // given to `rewrite` is the original one. A value without spans, such as one that does not
    // parse, comes back as it is.
    std::vector<PathSpan> spans = pathSpans(paths, value);
    // From the last, so that the offsets of the others stay.
    std::sort(spans.begin(), spans.end(), [](const PathSpan& x, const PathSpan& y) { return x.offset > y.offset; });
    for (const PathSpan& span : spans) {
        out.replace(span.offset, span.length, rewrite(std::string_view(value).substr(span.offset, span.length)));
    }
    return out;
}

// The value's problem in words, "" when its form is right.
std::string formProblem(ValueCheck check, const std::string& value)
{
    // The option parsers are run for their verdict alone: what they fill in is dropped, and only
    // their error text is passed on.
    std::string error;
    switch (check) {
    case ValueCheck::None:
        return {};
    case ValueCheck::Title: {
        dvd::TitleRequest request;
        return dvd::parseTitleOption(value, request, error) ? std::string() : error;
    }
    case ValueCheck::Text: {
        dvd::TextRequest request;
        return dvd::parseTextOption(value, request, error) ? std::string() : error;
    }
    case ValueCheck::Chapters: {
        dvd::ChapterOption chapters;
        return dvd::parseChapterOption(value, chapters, error) ? std::string() : error;
    }
    case ValueCheck::Subtitles: {
        dvd::SubtitleOption subtitle;
        return dvd::parseSubtitleOption(value, subtitle, error) ? std::string() : error;
    }
    case ValueCheck::MenuAudio: {
        dvd::MenuAudioRequest request;
        return dvd::parseMenuAudioOption(value, request, error) ? std::string() : error;
    }
    case ValueCheck::PlayAll: {
        dvd::PlayAllRequest request;
        return dvd::parsePlayAllOption(value, request, error) ? std::string() : error;
    }
    case ValueCheck::Aspect: {
        // This check reports into a list rather than a string; the first problem stands for the
        // value.
        dvd::Problems problems;
        dvd::aspectOption(value, problems);
        return problems.empty() ? std::string() : problems.front().text;
    }
    case ValueCheck::Medium:
        return dvd::parseMedium(value, error) ? std::string() : error;
    }
    // There is no default case, so an enumerator added to ValueCheck without a case of its own
    // would end here and count as having no problem.
    return {};
}

// The line is that of the text given to the parser. hiddenFromToml leaves line breaks alone, so it
// is the project's line too.
int lineOf(const toml::node& node) { return int(node.source().begin.line); }

// The TOML parser asks of some characters whether they are whitespace in a way that reaches a
// branch it marks unreachable (undefined behaviour): U+00A1 .. U+0499, U+2C5E .. U+3057 but
// U+3000, and U+FB26 .. U+FEFE, wherever it asks (after a key or a value, after a backslash in
// a multi-line string, ...). It is handed the text with each of them moved to the private use
// plane (U+F0000 + the character), which it takes for no whitespace, and every text it gives
// back has them moved back. Such characters of the private use planes in a project are refused.
constexpr char32_t kHidden = 0xF0000;
// Both directions ask this one function, so a range changed here is moved and moved back alike. As
// an example, U+00E9 goes to the parser as U+F00E9, bytes F3 B0 83 A9, and the highest one,
// U+FEFE, as U+FFEFE, still inside its plane.
bool riskyForToml(char32_t c)
{
    return (c >= 0xA1 && c <= 0x499) || (c >= 0x2C5E && c <= 0x3057 && c != 0x3000) || (c >= 0xFB26 && c <= 0xFEFE);
}

// The code point at `at` and its length in bytes; none for bytes that are not UTF-8 (passed on
// as they are, for the parser to refuse).
std::optional<std::pair<char32_t, std::size_t>> codePoint(std::string_view text, std::size_t at)
{
    // `at` must lie inside the text, as this byte is read before any length is checked; both
    // callers loop while i < text.size().
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // The leading one bits of the first byte give the length. Zero marks a byte that cannot begin
    // a sequence, such as a continuation byte; a sequence cut off by the end of the text is turned
    // down by the next test.
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        return std::nullopt;
    }
    // The shift leaves the payload bits of the first byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For C3 A9, 0xC3 gives 3, and (3 << 6) | 0x29 is 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (next & 0x3F);
    }
    return std::make_pair(c, length);
}

// The reverse of codePoint. It does not check that `c` is a valid character; a character moved by
// kHidden takes the four-byte branch.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The text for the parser; the line of a character of the private use planes when there is one.
std::string hiddenFromToml(std::string_view text, int& privateUseLine)
{
    std::string out;
    out.reserve(text.size());
    int line = 1;
    // 0 stands for no such character, which is unambiguous because lines count from 1.
    privateUseLine = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = codePoint(text, i);
        // A byte that does not decode is copied alone and the scan resumes at the very next byte,
        // so a sound character after a broken one is still recognised.
        if (!c) {
            out += text[i++];
            continue;
        }
        if (c->first == U'\n') {
            ++line;
        }
        // Only the first such line is kept. A U+F00E9 written in the project could not be told
        // from a hidden U+00E9, and fromToml would change it into that, so read refuses the text
        // before parsing.
        if (c->first >= kHidden && privateUseLine == 0) {
            privateUseLine = line;
        }
        if (riskyForToml(c->first)) {
            appendUtf8(out, kHidden + c->first);
        } else {
            out.append(text.substr(i, c->second));
        }
        i += c->second;
    }
    return out;
}

// A text the parser gave back, its characters where the project has them.
std::string fromToml(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = codePoint(text, i);
        // The test against kHidden comes first because char32_t is unsigned: for a smaller
        // character the subtraction would wrap around. Characters above kHidden that do not map
        // back into the risky ranges stay as they are.
        if (c && c->first >= kHidden && riskyForToml(c->first - kHidden)) {
            appendUtf8(out, c->first - kHidden);
        } else {
            out.append(text.substr(i, c ? c->second : 1));
        }
        i += c ? c->second : 1;
    }
    return out;
}

// Reads a single project: read moves reading_ out at the end, so a Reader is made for one text and
// not used again. Private use characters, a syntax error and a wrong version end the reading at
// once; later problems are collected, so that a person sees them together.
class Reader {
public:
    // The folder is taken from the absolute form, so that a bare file name still yields a real
    // folder to resolve paths from, while messages show the path as the caller gave it.
    Reader(const fs::path& file, bool checkFiles)
        : file_(file), shown_(path(file)), folder_(fs::absolute(file).parent_path().lexically_normal()),
          checkFiles_(checkFiles)
    {
    }

    ProjectReading read(std::string_view text)
    {
        int privateUseLine = 0;
        const std::string hidden = hiddenFromToml(text, privateUseLine);
        if (privateUseLine > 0) {
            problem(Kind::Syntax, privateUseLine,
                    "a character of Unicode's private use planes (U+F0000 and above) has no place in a disc "
                    "project; remove it, or make the project again in the disc window");
            // The move is spelled out because reading_ is a member: a plain return would copy it,
            // options and problems included.
            return std::move(reading_);
        }
        toml::parse_result parsed = toml::parse(hidden, shown_);
        if (!parsed) {
            const toml::parse_error& error = parsed.error();
            problem(Kind::Syntax, int(error.source().begin.line),
                    "this is not TOML as a disc project is written: " + fromToml(error.description()) +
                        " (column " + std::to_string(error.source().begin.column) +
                        "); correct the line, or make the project again in the disc window");
            return std::move(reading_);
        }
        const toml::table& root = parsed.table();
        // The version is settled before other keys are looked at. Otherwise a project of a newer
        // version would be reported as a row of unknown keys rather than as too new.
        if (!readVersion(root)) {
            return std::move(reading_);
        }
        for (const auto& [key, node] : root) {
            if (key.str() == kVersionKey) {
                continue;
            }
            readKey(fromToml(key.str()), node);
        }
        // The table's keys come in their own order: the problems go in the file's.
        std::stable_sort(reading_.problems.begin(), reading_.problems.end(),
                         [](const ProjectProblem& a, const ProjectProblem& b) { return a.line < b.line; });
        // A missing film alone does not keep a project from opening: with nothing but MissingFile
        // problems this is true, while one wrong value or unknown key makes it false. The early
        // returns above do not reach this line.
        reading_.opened = std::none_of(reading_.problems.begin(), reading_.problems.end(),
                                       [](const ProjectProblem& p) { return p.kind != Kind::MissingFile; });
        return std::move(reading_);
    }

    // Only records the problem. The caller decides whether to go on, so each place that must stop
    // returns by itself.
    void problem(Kind kind, int line, std::string message)
    {
        reading_.problems.push_back(ProjectProblem{kind, shown_, line, std::move(message)});
    }

private:
    bool readVersion(const toml::table& root)
    {
        const toml::node* version = root.get(kVersionKey);
        const std::string expected = std::string(kVersionKey) + " = " + std::to_string(kProjectVersion);
        if (version == nullptr) {
            problem(Kind::NotAProject, 1,
                    "this is not a Kestrel disc project: it has no '" + expected +
                        "' line; make the project in the disc window, or with kestrel dvd ... --save");
            return false;
        }
        // A whole number alone: asking a float for one converts it, beyond a 64-bit number's range too.
        const std::optional<std::int64_t> number = version->value_exact<std::int64_t>();
        // A version such as 1.0 or "1" has the wrong type and gives no number here; 0 and negative
        // numbers are refused with the same message.
        if (!number || *number < 1) {
            problem(Kind::NotAProject, lineOf(*version),
                    "'" + std::string(kVersionKey) + "' is the project's version, a whole number; write '" + expected +
                        "'");
            return false;
        }
        // Versions from 1 up to kProjectVersion pass. A newer one is refused whole, as its keys
        // may mean something this reader does not know.
        if (*number > kProjectVersion) {
            problem(Kind::NewerVersion, lineOf(*version),
                    "the project is of version " + std::to_string(*number) + ", made by a newer Kestrel; this one reads " +
                        "version " + std::to_string(kProjectVersion) + " and older: open it with a newer Kestrel");
            return false;
        }
        return true;
    }

    // Lists the saved options alone, so that the message does not offer a key that readKey turns
    // down.
    static std::string keyList()
    {
        std::string keys;
        for (const DiscOption& option : kDiscOptions) {
            if (option.saved) {
                keys += (keys.empty() ? "" : ", ") + std::string(option.key);
            }
        }
        return keys;
    }

    // Finds the key's row in the table and stores the value through the row's pointer to member.
    // After a problem with a flag or a single value the option keeps its default, and reading goes
    // on with the next key.
    void readKey(const std::string& key, const toml::node& node)
    {
        const DiscOption* option = optionWithKey(key);
        if (option == nullptr) {
            // A command line's word for a key: say which key it is.
            const DiscOption* named = optionNamed(key);
            problem(Kind::UnknownKey, lineOf(node),
                    "unknown key '" + key + "'" +
                        (named != nullptr && named->saved ? "; the project's key for --" + key + " is '" +
                                                                std::string(named->key) + "'"
                                                          : "") +
                        "; the keys are " + keyList());
            return;
        }
        // The key is known but belongs to the command line, so it gets an answer of its own
        // instead of the list of keys.
        if (!option->saved) {
            problem(Kind::UnknownKey, lineOf(node),
                    "'" + key + "' is a way of running, not a part of the disc, so a project does not keep it: give --" +
                        std::string(option->name) + " on the command line");
            return;
        }
        switch (option->kind) {
        case OptionKind::Flag:
            // The exact form converts nothing: 1 or "true" is a wrong value here, not a true flag.
            if (const std::optional<bool> flag = node.value_exact<bool>()) {
                reading_.options.*(option->flag) = *flag;
            } else {
                problem(Kind::WrongValue, lineOf(node), key + " is true or false");
            }
            return;
        case OptionKind::Value:
            if (const std::optional<std::string> value = node.value_exact<std::string>()) {
                // The characters are moved back before readValue, because its checks and the file
                // lookup need the text as the project has it.
                if (std::optional<std::string> read = readValue(*option, fromToml(*value), lineOf(node))) {
                    reading_.options.*(option->value) = *read;
                }
            } else {
                problem(Kind::WrongValue, lineOf(node),
                        key + " is one string in double quotes: " + key + " = \"" + std::string(option->valueName) + "\"");
            }
            return;
        case OptionKind::List: {
            const toml::array* array = node.as_array();
            if (array == nullptr) {
                problem(Kind::WrongValue, lineOf(node),
                        key + " is a list of strings: " + key + " = [\"" + std::string(option->valueName) + "\", ...]");
                return;
            }
            std::vector<std::string> values;
            // A bad item is reported and skipped while the rest are still read, so one pass shows
            // the faults of the whole list. The shortened list is stored all the same, but the
            // problem keeps the project from counting as opened.
            for (const toml::node& item : *array) {
                const std::optional<std::string> value = item.value_exact<std::string>();
                if (!value) {
                    problem(Kind::WrongValue, lineOf(item),
                            "every item of " + key + " is a string in double quotes: \"" +
                                std::string(option->valueName) + "\"");
                    continue;
                }
                if (std::optional<std::string> read = readValue(*option, fromToml(*value), lineOf(item))) {
                    values.push_back(*read);
                }
            }
            reading_.options.*(option->list) = values;
            return;
        }
        }
    }

    // The value with its paths made absolute; nullopt after a problem of its form.
    std::optional<std::string> readValue(const DiscOption& option, const std::string& value, int line)
    {
        const std::string key(option.key);
        if (value.empty()) {
            problem(Kind::WrongValue, line, key + " is empty; write " + std::string(option.valueName) + " or leave the line out");
            return std::nullopt;
        }
        // The form is checked before the paths are touched: pathSpans finds nothing in a value
        // that does not parse, so its paths would silently stay relative.
        if (const std::string form = formProblem(option.check, value); !form.empty()) {
            problem(Kind::WrongValue, line, key + ": " + form);
            return std::nullopt;
        }
        const std::string absolute =
            rewritePaths(option.paths, value, [this](std::string_view p) { return absoluteFrom(folder_, p); });
        // An output path is left out of the check, since it names something the build is yet to
        // make.
        if (checkFiles_ && option.paths != PathsIn::WholeOutput) {
            // The spans are looked up in both texts because making a path absolute changes its
            // length and moves what follows. Entry i of one list belongs to entry i of the other,
            // and the loop stops at the shorter list.
            const std::vector<PathSpan> given = pathSpans(option.paths, value);
            const std::vector<PathSpan> spans = pathSpans(option.paths, absolute);
            for (std::size_t i = 0; i < spans.size() && i < given.size(); ++i) {
                const std::string file = absolute.substr(spans[i].offset, spans[i].length);
                std::error_code code;
                // With an error code the call does not throw; a path that cannot be examined
                // yields false and is reported as missing too.
                if (!fs::exists(pathFromUtf8(file), code)) {
                    const std::string written = value.substr(given[i].offset, given[i].length);
                    // The project's folder is named only when the written path differs from the
                    // resolved one. With "a.mkv" in /films/disc the message gives
                    // /films/disc/a.mkv and the folder it was sought from. The value is still
                    // returned afterwards, so the option is kept though its file is missing.
                    problem(Kind::MissingFile, line,
                            key + ": " + file + " is not there" +
                                (pathFromUtf8(file) != pathFromUtf8(std::string(written)) ? " (the project's folder is " +
                                                                                                path(folder_) + ")"
                                                                                          : "") +
                                "; put it back, or name the file where it is now");
                }
            }
        }
        return absolute;
    }

    fs::path file_;
    std::string shown_;
    // Absolute and normalised; relative paths of the project are resolved from here, not from the
    // current directory.
    fs::path folder_;
    // When false, no MissingFile problem arises.
    bool checkFiles_;
    ProjectReading reading_;
};

// TOML's basic string: quotes, backslashes and control characters escaped.
std::string quotedString(std::string_view text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : text) {
        // The unsigned copy matters where char is signed: a byte such as 0xC3 would be negative,
        // pass the test for being below 0x20 and be escaped. As it is, bytes from 0x80 up are
        // copied, so `text` must already be UTF-8, which projectText checks.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (u < 0x20 || u == 0x7f) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 15];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// The part of a list's value that a command line's value of the same key replaces.
std::string keyOfValue(ListKey listKey, const std::string& value)
{
    // The first two cases differ when a value has several equals signs: "a=b=c" has the key "a" or
    // "a=b". Without any, find gives npos and the whole value is the key.
    switch (listKey) {
    case ListKey::BeforeFirstEqual:
        return value.substr(0, value.find('='));
    case ListKey::BeforeLastEqual:
        return value.substr(0, value.rfind('='));
    case ListKey::Button: {
        // PAGE:BUTTON of a --title or a --play-all, as numbers ("01:4" is "1:4").
        const std::string head = value.substr(0, value.find('='));
        const std::size_t colon = head.find(':');
        int page = 0;
        int button = 0;
        if (colon == std::string::npos ||
            std::from_chars(head.data(), head.data() + colon, page).ptr != head.data() + colon ||
            std::from_chars(head.data() + colon + 1, head.data() + head.size(), button).ptr !=
                head.data() + head.size()) {
            // Both numbers must use up their part of the text; for something like "1:x" the head
            // itself is the key, compared as written.
            return head;
        }
        return std::to_string(page) + ":" + std::to_string(button);
    }
    case ListKey::Subtitle: {
        dvd::SubtitleOption subtitle;
        std::string error;
        if (!dvd::parseSubtitleOption(value, subtitle, error)) {
            return value;
        }
        // The pair of files is the key, whatever else the value says. The line break keeps the two
        // apart, so that "ab" with "c" differs from "a" with "bc".
        return subtitle.file + '\n' + subtitle.subtitleFile;
    }
    case ListKey::None:
    case ListKey::Whole:
        break;
    }
    return value;
}

}  // namespace

std::string ProjectProblem::text() const
{
    return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

// The spans are byte offsets into `value` and do not overlap. The parsed kinds take the length
// from the parser's result, so this relies on the parser giving back a file name as it was
// written.
std::vector<PathSpan> pathSpans(PathsIn paths, std::string_view value)
{
    std::string error;
    switch (paths) {
    case PathsIn::None:
        return {};
    case PathsIn::Whole:
    case PathsIn::WholeOutput:
        return value.empty() ? std::vector<PathSpan>{} : std::vector<PathSpan>{{0, value.size()}};
    case PathsIn::TitleFile: {
        dvd::TitleRequest request;
        if (!dvd::parseTitleOption(std::string(value), request, error)) {
            return {};
        }
        // For "1:4=film.mkv" the equals sign is at 3, so the span starts at 4 and is 8 long.
        // Anything after the file name stays outside it.
        return {{value.find('=') + 1, request.file.size()}};
    }
    case PathsIn::ChaptersFile: {
        dvd::ChapterOption chapters;
        if (!dvd::parseChapterOption(value, chapters, error)) {
            return {};
        }
        return {{0, chapters.file.size()}};
    }
    case PathsIn::AfterEquals: {
        const std::size_t equals = value.find('=');
        if (equals == std::string_view::npos || equals + 1 == value.size()) {
            return {};
        }
        // For "x=ab" this is offset 2 and length 4 - 2 - 1 + 1 = 2; a value with nothing after the
        // sign has returned already.
        return {{equals + 1, value.size() - equals - 1}};
    }
    case PathsIn::SubtitleFiles: {
        dvd::SubtitleOption subtitle;
        if (!dvd::parseSubtitleOption(std::string(value), subtitle, error)) {
            return {};
        }
        // The two names are parted by exactly one character, hence the + 1.
        return {{0, subtitle.file.size()}, {subtitle.file.size() + 1, subtitle.subtitleFile.size()}};
    }
    }
    return {};
}

ProjectReading parseProject(std::string_view text, const fs::path& file, bool checkFiles)
{
    // `file` only names the project in messages and gives the folder for its paths; the content is
    // `text`.
    return Reader(file, checkFiles).read(text);
}

ProjectReading readProject(const fs::path& file)
{
    const auto refused = [&file](std::string message) {
        ProjectReading reading;
        reading.problems.push_back(ProjectProblem{Kind::Unreadable, path(file), 0, std::move(message)});
        return reading;
    };
    std::error_code code;
    const std::uintmax_t size = fs::file_size(file, code);
    if (code) {
        return refused("the project cannot be read: " + code.message() + "; check the name, or open another project");
    }
    // The size is checked before reading, so that a film opened by mistake is not loaded into
    // memory. A file of exactly kMaxProjectBytes is still read.
    if (size > kMaxProjectBytes) {
        return refused("the project is " + std::to_string(size) + " bytes, more than a disc project holds (" +
                       std::to_string(kMaxProjectBytes) + "); open the right file");
    }
    QFile in(QString::fromStdString(path(file)));
    if (!in.open(QIODevice::ReadOnly)) {
        return refused("the project cannot be read: " + in.errorString().toStdString() +
                       "; check the file, or open another project");
    }
    const QByteArray text = in.readAll();
    return parseProject(std::string_view(text.constData(), std::size_t(text.size())), file, true);
}

// Returns an empty text when a value cannot be kept, with the reason in `error`. A successful text
// starts with the comment lines below and so is not empty, which is how writeProject tells the two
// apart.
std::string projectText(const dvd::DvdOptions& options, const fs::path& folder, std::string& error)
{
    const fs::path base = fs::absolute(folder).lexically_normal();
    std::string text =
        "# A Kestrel disc: `kestrel dvd THIS-FILE` builds it, `kestrel disc THIS-FILE` opens it in a window.\n"
        "# The keys are kestrel dvd's options, the values as on its command line; paths are relative\n"
        "# to this file's folder.\n";
    text += std::string(kVersionKey) + " = " + std::to_string(kProjectVersion) + "\n";
    // Relative paths in the options count from the current directory, so they are made absolute
    // from there before being related to the project's folder. With /films as the current
    // directory and /films/disc as the folder, "a.mkv" is kept as "../a.mkv".
    const auto kept = [&](const DiscOption& option, const std::string& value) -> std::optional<std::string> {
        const std::string relative = rewritePaths(option.paths, value, [&](std::string_view p) {
            return relativeTo(base, absoluteFrom(fs::current_path(), p));
        });
        if (!validUtf8(relative)) {
            error = std::string(option.key) + ": '" + value +
                    "' is not UTF-8 text, which a project holds: rename the file";
            return std::nullopt;
        }
        return quotedString(relative);
    };
    for (const DiscOption& option : kDiscOptions) {
        if (!option.saved) {
            continue;
        }
        const std::string key(option.key);
        switch (option.kind) {
        case OptionKind::Flag:
            // An unset flag is left out rather than written as false.
            if (options.*(option.flag)) {
                text += key + " = true\n";
            }
            break;
        case OptionKind::Value:
            // An empty value must be left out, as readValue refuses one.
            if (!(options.*(option.value)).empty()) {
                const std::optional<std::string> value = kept(option, options.*(option.value));
                if (!value) {
                    return {};
                }
                text += key + " = " + *value + "\n";
            }
            break;
        case OptionKind::List: {
            const std::vector<std::string>& values = options.*(option.list);
            // The positional list is written even when empty, as key = []; other empty lists are
            // left out.
            if (values.empty() && !option.positional) {
                break;
            }
            text += key + " = [";
            for (const std::string& v : values) {
                const std::optional<std::string> value = kept(option, v);
                if (!value) {
                    return {};
                }
                // Every item ends in a comma, the last one too, which TOML allows in an array.
                text += "\n    " + *value + ",";
            }
            text += values.empty() ? "]\n" : "\n]\n";
            break;
        }
        }
    }
    return text;
}

bool writeProject(const dvd::DvdOptions& options, const fs::path& file, std::string& error)
{
    // The path is made absolute first, because a bare file name has an empty parent.
    const std::string text = projectText(options, fs::absolute(file).parent_path(), error);
    if (text.empty()) {
        error = path(file) + ": not written: " + error;
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure before
    // that leaves an existing project as it was.
    QSaveFile out(QString::fromStdString(path(file)));
    // The order counts: commit runs only once the file is open and every byte was accepted, so a
    // short write does not replace the project.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !out.commit()) {
        error = path(file) + ": the project cannot be written: " + out.errorString().toStdString();
        return false;
    }
    return true;
}

// Works on a copy. Unlike the existence check in readValue it includes output paths, and an empty
// single value stays empty instead of turning into the base folder.
dvd::DvdOptions withAbsolutePaths(const dvd::DvdOptions& options, const fs::path& base)
{
    dvd::DvdOptions out = options;
    const fs::path from = fs::absolute(base).lexically_normal();
    const auto absolute = [&from](std::string_view p) { return absoluteFrom(from, p); };
    for (const DiscOption& option : kDiscOptions) {
        if (option.paths == PathsIn::None) {
            continue;
        }
        if (option.kind == OptionKind::Value && !(out.*(option.value)).empty()) {
            out.*(option.value) = rewritePaths(option.paths, out.*(option.value), absolute);
        } else if (option.kind == OptionKind::List) {
            for (std::string& value : out.*(option.list)) {
                value = rewritePaths(option.paths, value, absolute);
            }
        }
    }
    return out;
}

dvd::DvdOptions overlay(const dvd::DvdOptions& project, const dvd::DvdOptions& commandLine,
                        const std::vector<std::string>& flagsOff)
{
    // Values are compared as text, and a project read by Reader has absolute paths. A relative
    // path in `commandLine` would therefore not match the same file in the project unless it was
    // made absolute beforehand.
    dvd::DvdOptions out = project;
    // What the command line has a numbered button play (a film or every title) replaces what
    // the project has it play, of either kind.
    std::vector<std::string> buttons;
    // The buttons are gathered from every list keyed by button before any list is merged, because
    // a button given in one list must also displace the project's entry in another.
    for (const DiscOption& option : kDiscOptions) {
        if (option.kind == OptionKind::List && option.listKey == ListKey::Button) {
            for (const std::string& value : commandLine.*(option.list)) {
                buttons.push_back(keyOfValue(ListKey::Button, value));
            }
        }
    }
    for (const DiscOption& option : kDiscOptions) {
        switch (option.kind) {
        case OptionKind::Flag:
            // Either side can switch a flag on, and flagsOff overrides both. It holds names as on
            // the command line, not project keys.
            out.*(option.flag) =
                (project.*(option.flag) || commandLine.*(option.flag)) &&
                std::find(flagsOff.begin(), flagsOff.end(), std::string(option.name)) == flagsOff.end();
            break;
        case OptionKind::Value:
            if (!(commandLine.*(option.value)).empty()) {
                out.*(option.value) = commandLine.*(option.value);
            }
            break;
        case OptionKind::List: {
            const std::vector<std::string>& given = commandLine.*(option.list);
            std::vector<std::string>& values = out.*(option.list);
            // This case stands before the test for an empty list on purpose: with nothing given
            // for this option, a button given in another list may still have to remove an entry
            // here.
            if (option.listKey == ListKey::Button) {
                values.erase(std::remove_if(values.begin(), values.end(),
                                            [&buttons](const std::string& v) {
                                                return std::find(buttons.begin(), buttons.end(),
                                                                 keyOfValue(ListKey::Button, v)) != buttons.end();
                                            }),
                             values.end());
                values.insert(values.end(), given.begin(), given.end());
                break;
            }
            if (given.empty()) {
                break;
            }
            // Such a list is taken as a unit: one value on the command line replaces all of the
            // project's.
            if (option.listKey == ListKey::Whole) {
                values = given;
                break;
            }
            // Only the project's own places are searched. Values appended in the loop lie beyond
            // this count, so two new values with the same key on the command line both stay.
            const std::size_t projectCount = values.size();
            for (const std::string& value : given) {
                // The project's value of the same key is replaced; one the same as the project's
                // is not given twice.
                const std::string key = keyOfValue(option.listKey, value);
                // Computed anew for each value, since push_back may reallocate the vector and
                // leave older iterators dangling.
                const auto end = values.begin() + std::ptrdiff_t(projectCount);
                const auto same = std::find_if(values.begin(), end, [&](const std::string& v) {
                    return option.listKey == ListKey::None ? v == value : keyOfValue(option.listKey, v) == key;
                });
                // A replacement takes the project's place in the list, so the order of the others
                // is kept; a value with no match goes to the end.
                if (same != end) {
                    *same = value;
                } else {
                    values.push_back(value);
                }
            }
            break;
        }
        }
    }
    return out;
}

// Applies the same form checks as reading a project, but words them with the command line's names
// and goes through all options instead of stopping at the first problem. It checks form only and
// does not itself look for the files.
std::vector<std::string> valueProblems(const dvd::DvdOptions& options)
{
    std::vector<std::string> problems;
    for (const DiscOption& option : kDiscOptions) {
        const auto check = [&](const std::string& value) {
            if (const std::string form = formProblem(option.check, value); !form.empty()) {
                problems.push_back("--" + std::string(option.name) + " " + value + ": " + form);
            }
        };
        // An empty single value counts as not given, whereas every item of a list is checked.
        if (option.kind == OptionKind::Value && !(options.*(option.value)).empty()) {
            check(options.*(option.value));
        } else if (option.kind == OptionKind::List) {
            for (const std::string& value : options.*(option.list)) {
                check(value);
            }
        }
    }
    return problems;
}

}  // namespace kestrel::project
