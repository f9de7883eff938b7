/*
 * Edits the disc's options in place, as lists of text values such as "2:3=film.mp4" for page 2,
 * button 3. A value is found by its prefix, then replaced, erased or appended, so the other values
 * keep their order. Page numbers are part of those texts; removing or moving a page therefore
 * changes the page list and then rewrites the leading number of each value that names a page.
 */
#include "ui/disc/disc_model.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

#include "dvd/dvd_request.h"
#include "dvd/film_options.h"
#include "project/disc_options.h"

namespace kestrel::disc {

namespace {

// The "=" belongs to the key: without it, the search for button 1 of page 1 ("1:1") would also
// match button 12 ("1:12=").
std::string titleKey(int page, int button) { return std::to_string(page) + ":" + std::to_string(button) + "="; }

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
    // A number counts as a page only when ':' or '=' follows it directly. "12:3=film.mp4" gives
    // page 12 and end 2, whereas "12" alone or "12film" gives nullopt, and so does a number too
    // large for an int.
    if (error != std::errc() || next == value.data() || next == value.data() + value.size() ||
        (*next != ':' && *next != '=')) {
        return std::nullopt;
    }
    end = std::size_t(next - value.data());
    return page;
}

// Every value that begins with a page: `renumber` gives its new page, or 0 to drop it.
void renumberPages(dvd::DvdOptions& options, const std::function<int(int)>& renumber)
{
    // The option table tells which lists hold values that start with a page, so a list option
    // marked pageFirst there is renumbered without a change here.
    for (const project::DiscOption& option : project::kDiscOptions) {
        if (!option.pageFirst || option.kind != project::OptionKind::List) {
            continue;
        }
        std::vector<std::string> kept;
        for (const std::string& value : options.*(option.list)) {
            std::size_t end = 0;
            const std::optional<int> page = leadingPage(value, end);
            if (!page) {
                // A value without a readable page is kept as it stands.
                kept.push_back(value);
                continue;
            }
            const int now = renumber(*page);
            if (now > 0) {
                // The rest of the value is copied unchanged: "12:3=film.mp4" with new page 11
                // becomes "11:3=film.mp4".
                kept.push_back(std::to_string(now) + value.substr(end));
            }
        }
        options.*(option.list) = kept;
    }
}

}  // namespace

bool titleOf(const dvd::DvdOptions& options, int page, int button, ButtonTitle& title)
{
    // A copy, because valueWithKey hands out an iterator for changing a value and these options
    // are const.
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
    title.start = request.startMs ? dvd::formatTime(*request.startMs) : std::string();
    return true;
}

void setTitle(dvd::DvdOptions& options, int page, int button, const ButtonTitle& title)
{
    const std::string key = titleKey(page, button);
    const auto it = valueWithKey(options.titles, key);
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
        // For the file "clip@2" the reading gives the file "clip", which differs, so "@0:00" is
        // added. Without it the button would later play "clip" from 2.
        if (!dvd::parseFileAtTime(title.file, read, error) || read.file != title.file) {
            value += "@0:00";
        }
    }
    if (it != options.titles.end()) {
        *it = value;
    } else {
        options.titles.push_back(value);
    }
}

std::string textOf(const dvd::DvdOptions& options, int page, const std::string& key)
{
    const std::string prefix = std::to_string(page) + ":" + key + "=";
    for (const std::string& value : options.texts) {
        if (value.compare(0, prefix.size(), prefix) == 0) {
            return value.substr(prefix.size());
        }
    }
    return {};
}

void setText(dvd::DvdOptions& options, int page, const std::string& key, const std::string& text)
{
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

void addPage(dvd::DvdOptions& options, const std::string& source) { options.pages.push_back(source); }

void removePage(dvd::DvdOptions& options, int page)
{
    if (page < 1 || page > int(options.pages.size())) {
        return;
    }
    options.pages.erase(options.pages.begin() + (page - 1));
    // With four pages and page 2 removed, values of page 1 stay, those of page 2 are dropped, and
    // pages 3 and 4 become 2 and 3.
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
    // Once the page is taken out, `to - 1` is its final index in both directions, at most the end
    // of the shortened list.
    options.pages.insert(options.pages.begin() + (to - 1), moved);
    // The pages between the two places close the gap. Moving 1 to 3 maps 1 to 3, 2 to 1 and 3 to
    // 2; moving 3 to 1 maps 3 to 1, 1 to 2 and 2 to 3. Pages outside that span keep their numbers.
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
