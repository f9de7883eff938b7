// kestrel-dvdcheck: shows what a DVD player finds on a disc and follows key presses.
//
//   kestrel-dvdcheck DISC [--json] [--display 4:3|16:9] [--play STEPS]...
//
// DISC is a folder holding VIDEO_TS, VIDEO_TS itself, or an ISO image. The video of every
// domain is listed (standard, size, aspect), then every menu page with its buttons
// (rectangles, links, automatic actions), the colours a viewer sees in the Normal, Select
// and Active states, read through the colour table, its subpicture streams by display mode
// and the rectangles of its other button groups. --display plays as on a set of that
// aspect: the mode, stream and group it uses follow each step. Each --play
// starts at the first play and runs its steps, separated by ';': up, down, left, right,
// activate, select N, the remote's menu and title keys, wait SECONDS (the disc plays on), and
// the checks expect page P, expect button B, expect title T (played by the step before),
// expect titles T..., expect chapter C (where that title started), expect no title, expect
// playing, expect menu, expect repeats N (how often the page started again), expect pause MS
// (the waits at a page that plays paused at most MS milliseconds: a still, a stretch without
// buttons or a skip in its clock), audio N and subtitle N (the remote's keys), expect audio
// LANG and expect subtitle LANG (the streams the title played with) and expect forced LANG (it
// played with subtitles off and stream LANG chosen, whose forced pictures show). Each title is
// listed with its chapters, its sound and subtitle streams and, when its video is at most
// 256 MiB, each subpicture stream's pictures and how many of them are forced. With --play only
// the steps and their results are printed, unless --list asks for the disc's listing too. An
// unknown step is a usage error. Exit status: 0 all well, 1 a check failed or the
// disc cannot be played, 2 the disc cannot be read, 64 usage error.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <string>

#include "dvdcheck/disc.h"

namespace {

using namespace kestrel::dvdcheck;

// The text goes out by its length and not as a format, so a percent sign in a path or a step is
// printed as it stands. Results go to stdout through here, while errors are written to stderr
// where they arise.
void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Indexed by the values of State, so the order must stay that of kNormal, kSelect, kActive. The
// names serve twice, as labels in the listing and as keys of a button's JSON object, so a change
// here changes both outputs.
const char* const kStateNames[] = {"normal", "select", "active"};

// Joins the shades as "red green blue /contrast" with commas between them: white at contrast 15
// followed by black at 8 gives "255 255 255 /15, 0 0 0 /8". The pixel counts are left to the JSON
// form.
std::string shadesText(const std::vector<Shade>& shades)
{
    if (shades.empty()) {
        return "nothing visible";
    }
    std::string out;
    for (const Shade& s : shades) {
        // The separator depends on what has been built so far: while `out` is empty nothing is put
        // in front, so there is no leading comma. The other lists in this file are joined the same
        // way.
        out += (out.empty() ? "" : ", ") + std::to_string(s.rgb[0]) + " " + std::to_string(s.rgb[1]) +
               " " + std::to_string(s.rgb[2]) + " /" + std::to_string(s.contrast);
    }
    return out;
}

QJsonArray shadesJson(const std::vector<Shade>& shades)
{
    QJsonArray out;
    for (const Shade& s : shades) {
        // QJsonValue has no constructor for a plain long, and the call would be ambiguous where
        // long and long long are different types. A double holds whole numbers exactly up to 2^53.
        out.append(QJsonObject{{QStringLiteral("rgb"), QJsonArray{s.rgb[0], s.rgb[1], s.rgb[2]}},
                               {QStringLiteral("contrast"), s.contrast},
                               {QStringLiteral("pixels"), double(s.pixels)}});
    }
    return out;
}

// Both ends are inclusive, as in Button, so "x 100-219" is 120 pixels wide, not 119.
std::string rectText(const Button& b)
{
    return "x " + std::to_string(b.left) + "-" + std::to_string(b.right) + ", y " + std::to_string(b.top) + "-" +
           std::to_string(b.bottom);
}

std::string domainText(const Domain& d)
{
    // Without menu video the attributes mean nothing, so the line ends here before any of them is
    // read.
    if (!d.video) {
        return d.name + ": no menu video\n";
    }
    // Both flags are tested first, since either of the single tests would also hold when both are
    // set. The words are used for 16:9 video alone; a 4:3 domain prints neither permission.
    std::string permitted = d.letterbox && d.panScan ? "letterbox and pan-scan" : d.letterbox ? "letterbox" : d.panScan ? "pan-scan" : "neither letterbox nor pan-scan";
    return d.name + ": " + (d.pal ? "PAL " : "NTSC ") + std::to_string(d.width) + " x " + std::to_string(d.height) +
           ", " + (d.wide ? "16:9 (" + permitted + " on 4:3 sets)" : std::string("4:3")) + ", " +
           std::to_string(d.subpictureStreams) + " subpicture stream" + (d.subpictureStreams == 1 ? "" : "s") + "\n";
}

// "1:02.040": minutes, seconds and milliseconds.
std::string timeText(long ms)
{
    // Minutes are not carried into hours: 5400000 ms gives "90:00.000". For 62040 ms the parts are
    // 62040 / 60000 = 1, 62 % 60 = 2 and 62040 % 1000 = 40, hence "1:02.040". The buffer has room
    // for the widest 64-bit count of minutes.
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%03ld", ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
}

// "size: 4,381,204,480 bytes, fits DVD-5 and DVD-9".
std::string sizeText(std::uint64_t bytes)
{
    std::string digits = std::to_string(bytes);
    // Works from the right so that a comma already inserted does not move the places still to
    // come. Ten digits get commas at 7, 4 and 1; six digits get one at 3, and the test at > 0
    // stops before a comma would lead the number. `at` is signed because it can fall below zero.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(std::size_t(at), ",");
    }
    const std::vector<std::string> media = mediaHolding(bytes);
    std::string fits = media.empty() ? "larger than a DVD-9" : "fits ";
    for (std::size_t i = 0; i < media.size(); ++i) {
        // The first name has nothing before it, the last gets " and ", and those between get a
        // comma: three names read "A, B and C", two read "A and B".
        fits += (i == 0 ? "" : i + 1 == media.size() ? " and " : ", ") + media[i];
    }
    return "size: " + digits + " bytes, " + fits + "\n";
}

// The titles domain of a title's title set; null when the disc has none.
const Domain* titlesDomain(const Disc& disc, const Title& t)
{
    for (const Domain& domain : disc.domains) {
        // A title set can have a menus domain and a titles domain under the same number, so
        // `menus` has to be tested as well. The pointer returned points into disc.domains and
        // holds as long as that vector is not changed.
        if (!domain.menus && domain.titleset == t.titleset) {
            return &domain;
        }
    }
    return nullptr;
}

// "AC-3 6 ch 48 kHz en".
std::string audioText(const Domain::Audio& a)
{
    // The rate is cut to whole kilohertz by integer division: 48000 prints as 48, and 44100 would
    // print as 44. The JSON form keeps the full rate.
    return a.format + " " + std::to_string(a.channels) + " ch " + std::to_string(a.rate / 1000) + " kHz " +
           (a.language.empty() ? std::string("(undetermined)") : a.language);
}

// Builds the title's line in pieces: chapter starts, then streams from the titles domain, then the
// subtitle pictures. `domain` may be null, as titlesDomain returns it when the disc has none for
// the title set.
std::string titleText(const Title& t, const Domain* domain)
{
    std::string chapters;
    for (const long start : t.chapterStartsMs) {
        chapters += (chapters.empty() ? "" : ", ") + timeText(start);
    }
    std::string streams;
    // With no domain the sound and subtitle parts are left out entirely; with a domain that lists
    // no streams they read "none". The two cases stay distinguishable in the listing.
    if (domain != nullptr) {
        std::string sound;
        for (const Domain::Audio& a : domain->audio) {
            sound += (sound.empty() ? "" : ", ") + audioText(a);
        }
        std::string subtitles;
        for (const std::string& language : domain->subpictureLanguages) {
            subtitles += (subtitles.empty() ? "" : ", ") + (language.empty() ? std::string("(undetermined)") : language);
        }
        streams = "; sound: " + (sound.empty() ? std::string("none") : sound) +
                  "; subtitles: " + (subtitles.empty() ? std::string("none") : subtitles);
    }
    // Pictures that were not read and a title in which none were found both print nothing here.
    // The JSON form tells the two apart.
    if (t.picturesRead && !t.pictures.empty()) {
        std::string pictures;
        for (const Title::Pictures& p : t.pictures) {
            pictures += (pictures.empty() ? "" : ", ") + std::string("stream ") + std::to_string(p.stream) + ": " +
                        std::to_string(p.count) + (p.count == 1 ? " picture" : " pictures") +
                        (p.forced > 0 ? " (" + std::to_string(p.forced) + " forced)" : "");
        }
        streams += "; subtitle pictures: " + pictures;
    }
    return "title " + std::to_string(t.number) + " (titleset " + std::to_string(t.titleset) + ", title " +
           std::to_string(t.inSet) + "): " + timeText(t.lengthMs) + ", " + std::to_string(t.chapterStartsMs.size()) +
           (t.chapterStartsMs.size() == 1 ? " chapter" : " chapters") + " at " + chapters + streams + "\n";
}

// Mirrors titleText, with times left in milliseconds. A null `domain` still yields the "audio" and
// "subtitles" keys with empty arrays, so a reader of the JSON need not test whether they exist.
QJsonObject titleJson(const Title& t, const Domain* domain)
{
    QJsonArray starts;
    for (const long start : t.chapterStartsMs) {
        starts.append(double(start));
    }
    QJsonArray audio;
    QJsonArray subtitles;
    if (domain != nullptr) {
        for (const Domain::Audio& a : domain->audio) {
            audio.append(QJsonObject{{QStringLiteral("format"), QString::fromStdString(a.format)},
                                     {QStringLiteral("channels"), a.channels},
                                     {QStringLiteral("rate"), a.rate},
                                     {QStringLiteral("language"), QString::fromStdString(a.language)}});
        }
        for (const std::string& language : domain->subpictureLanguages) {
            subtitles.append(QString::fromStdString(language));
        }
    }
    QJsonObject json{{QStringLiteral("number"), t.number},
                     {QStringLiteral("titleset"), t.titleset},
                     {QStringLiteral("inSet"), t.inSet},
                     {QStringLiteral("lengthMs"), double(t.lengthMs)},
                     {QStringLiteral("chapterStartsMs"), starts},
                     {QStringLiteral("audio"), audio},
                     {QStringLiteral("subtitles"), subtitles}};
    // The key is present when the video was read, even if no picture was found, in which case its
    // array is empty. A missing key therefore means not read, rather than none.
    if (t.picturesRead) {
        QJsonArray pictures;
        for (const Title::Pictures& p : t.pictures) {
            pictures.append(QJsonObject{{QStringLiteral("stream"), p.stream},
                                        {QStringLiteral("pictures"), p.count},
                                        {QStringLiteral("forced"), p.forced}});
        }
        json.insert(QStringLiteral("subtitlePictures"), pictures);
    }
    return json;
}

// A 4:3 picture has one mode, so one physical stream is named; a 16:9 one has three, and each may
// use a different stream. For example: "subpicture stream 1: widescreen 0, letterbox 1, pan-scan
// none".
std::string streamText(const SubpictureStream& s, bool wide)
{
    // Physical stream 0 is a real stream, so the test must be for a negative number and not for
    // zero.
    const auto number = [](int n) { return n < 0 ? std::string("none") : std::to_string(n); };
    return "  subpicture stream " + std::to_string(s.number) + ": " +
           (wide ? "widescreen " + number(s.wide) + ", letterbox " + number(s.letterbox) + ", pan-scan " + number(s.panScan)
                 : "4:3 " + number(s.fourThree)) + "\n";
}

// The lines of the streams and button groups; group 1's buttons are the page's own lines.
std::string viewsText(const Page& page, const Domain* domain)
{
    std::string out;
    for (const SubpictureStream& s : page.streams) {
        // When the domain is unknown the streams are described as for a 4:3 picture, because a
        // null pointer must not be asked for its aspect.
        out += streamText(s, domain != nullptr && domain->wide);
    }
    std::string groups;
    for (const ButtonGroup& g : page.groups) {
        groups += (groups.empty() ? "" : ", ") + std::to_string(g.number) + " (" + displayTypeName(g.displayType) + ")";
    }
    if (!groups.empty()) {
        out += "  button groups: " + groups + "\n";
    }
    for (std::size_t g = 1; g < page.groups.size(); ++g) {
        for (const Button& b : page.groups[g].buttons) {
            out += "  group " + std::to_string(page.groups[g].number) + " button " + std::to_string(b.number) + ": " +
                   rectText(b) + "\n";
        }
    }
    return out;
}

// Puts together the page's whole block: a heading, the problem if there is one, the visible
// subpicture, the streams and groups from viewsText, then each button with its colours. `domain`
// is passed on to viewsText and may be null.
std::string pageText(const Page& page, const Domain* domain)
{
    // The still is mentioned for 1 to 254 seconds: 0 means there is none, and 255 means it lasts
    // until a key, so it is no length to print. A page that repeats after a 5 second still ends in
    // "repeats after a still of 5 s".
    std::string out = "page " + std::to_string(page.number) + " (" +
                      (page.titleset == 0 ? std::string("video manager") : "titleset " + std::to_string(page.titleset)) +
                      ", menu " + std::to_string(page.menu) + (page.entry.empty() ? "" : ", " + page.entry) +
                      "): " + std::to_string(page.buttons.size()) + " buttons, " + timeText(page.lengthMs) +
                      ", " + endName(page.end) +
                      (page.stillSeconds > 0 && page.stillSeconds < 255
                           ? " after a still of " + std::to_string(page.stillSeconds) + " s"
                           : "") +
                      "\n";
    if (!page.problem.empty()) {
        out += "  problem: " + page.problem + "\n";
    }
    out += "  subpicture: " + shadesText(page.normal) + "\n" + viewsText(page, domain);
    for (const Button& b : page.buttons) {
        out += "  button " + std::to_string(b.number) + ": x " + std::to_string(b.left) + "-" +
               std::to_string(b.right) + ", y " + std::to_string(b.top) + "-" + std::to_string(b.bottom) +
               "; up " + std::to_string(b.up) + ", down " + std::to_string(b.down) + ", left " +
               std::to_string(b.leftLink) + ", right " + std::to_string(b.rightLink) +
               (b.autoAction ? "; acts when highlighted" : "") + "\n";
        // One line for each state; the loop's number picks both the label and the list of shades,
        // so the two must keep the same order.
        for (int state = 0; state < 3; ++state) {
            out += std::string("    ") + kStateNames[state] + ": " + shadesText(b.shades[std::size_t(state)]) + "\n";
        }
    }
    return out;
}

// Shared by the button groups in pageJson and by stateJson, which takes the object returned and
// adds the view's own keys to it. A key added here shows up in both places.
QJsonObject rectJson(const Button& b)
{
    return QJsonObject{{QStringLiteral("number"), b.number}, {QStringLiteral("left"), b.left},
                       {QStringLiteral("top"), b.top},       {QStringLiteral("right"), b.right},
                       {QStringLiteral("bottom"), b.bottom}};
}

// Unlike domainText, this writes the size, standard and aspect even when `video` is false. A
// reader of the JSON has to look at "video" before using them.
QJsonObject domainJson(const Domain& d)
{
    return QJsonObject{{QStringLiteral("name"), QString::fromStdString(d.name)},
                       {QStringLiteral("titleset"), d.titleset},
                       {QStringLiteral("menus"), d.menus},
                       {QStringLiteral("video"), d.video},
                       {QStringLiteral("standard"), d.pal ? QStringLiteral("PAL") : QStringLiteral("NTSC")},
                       {QStringLiteral("width"), d.width},
                       {QStringLiteral("height"), d.height},
                       {QStringLiteral("aspect"), d.wide ? QStringLiteral("16:9") : QStringLiteral("4:3")},
                       {QStringLiteral("letterbox"), d.letterbox},
                       {QStringLiteral("panScan"), d.panScan},
                       {QStringLiteral("subpictureStreams"), d.subpictureStreams}};
}

// Unlike the listing, this puts group 1 among "buttonGroups" too, as rectangles alone. The page's
// own "buttons" carry the links, the automatic action and the colours.
QJsonObject pageJson(const Page& page)
{
    QJsonArray streams;
    for (const SubpictureStream& s : page.streams) {
        streams.append(QJsonObject{{QStringLiteral("number"), s.number},
                                   {QStringLiteral("fourThree"), s.fourThree},
                                   {QStringLiteral("widescreen"), s.wide},
                                   {QStringLiteral("letterbox"), s.letterbox},
                                   {QStringLiteral("panScan"), s.panScan}});
    }
    QJsonArray groups;
    for (const ButtonGroup& g : page.groups) {
        QJsonArray rects;
        for (const Button& b : g.buttons) {
            rects.append(rectJson(b));
        }
        groups.append(QJsonObject{{QStringLiteral("number"), g.number},
                                  {QStringLiteral("display"), QString::fromStdString(displayTypeName(g.displayType))},
                                  {QStringLiteral("buttons"), rects}});
    }
    QJsonArray buttons;
    for (const Button& b : page.buttons) {
        QJsonObject button{{QStringLiteral("number"), b.number},
                           {QStringLiteral("left"), b.left},
                           {QStringLiteral("top"), b.top},
                           {QStringLiteral("right"), b.right},
                           {QStringLiteral("bottom"), b.bottom},
                           {QStringLiteral("up"), b.up},
                           {QStringLiteral("down"), b.down},
                           {QStringLiteral("leftLink"), b.leftLink},
                           {QStringLiteral("rightLink"), b.rightLink},
                           {QStringLiteral("autoAction"), b.autoAction},
                           {QStringLiteral("colorSet"), b.colorSet}};
        for (int state = 0; state < 3; ++state) {
            // The three lists of shades sit directly in the button's object under "normal",
            // "select" and "active", beside its other keys, so none of those may take one of these
            // names.
            button.insert(QString::fromLatin1(kStateNames[state]), shadesJson(b.shades[std::size_t(state)]));
        }
        buttons.append(button);
    }
    return QJsonObject{{QStringLiteral("number"), page.number},
                       {QStringLiteral("titleset"), page.titleset},
                       {QStringLiteral("menu"), page.menu},
                       {QStringLiteral("entry"), QString::fromStdString(page.entry)},
                       {QStringLiteral("problem"), QString::fromStdString(page.problem)},
                       {QStringLiteral("lengthMs"), double(page.lengthMs)},
                       {QStringLiteral("ends"), QString::fromStdString(endName(page.end))},
                       {QStringLiteral("stillSeconds"), page.stillSeconds},
                       {QStringLiteral("subpicture"), shadesJson(page.normal)},
                       {QStringLiteral("buttons"), buttons},
                       {QStringLiteral("subpictureStreams"), streams},
                       {QStringLiteral("buttonGroups"), groups}};
}

// One line for where a step ended: titles played first, then "stopped" or the title still playing,
// either of which ends the line, and otherwise repeats, pauses, page and button. A typical result
// is "played title 2 from chapter 3; page 4, button 1".
std::string stateText(const PlayerState& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.titles.size(); ++i) {
        out += "played title " + std::to_string(s.titles[i]);
        // The size test keeps the lookup in range should `chapters` be shorter than `titles`. A
        // start at chapter 1 is the ordinary case and goes unsaid.
        if (i < s.chapters.size() && s.chapters[i] > 1) {
            out += " from chapter " + std::to_string(s.chapters[i]);
        }
        out += "; ";
    }
    if (s.stopped) {
        return out + "stopped";
    }
    if (s.playing) {
        // back() needs a title in the list, so a state marked as playing must carry the title now
        // playing as the last of `titles`.
        return out + "title " + std::to_string(s.titles.back()) + " plays";
    }
    if (s.repeats > 0) {
        out += "started again " + std::to_string(s.repeats) + (s.repeats == 1 ? " time; " : " times; ");
    }
    if (s.pauseMs > 0) {
        out += "paused " + timeText(s.pauseMs) + "; ";
    }
    out += "page " + std::to_string(s.page) + ", button " + std::to_string(s.button);
    // The view and rectangle mean something only when a display was set, so without --display the
    // line ends at the button.
    if (s.viewed) {
        out += "; " + s.view.mode + ": stream " + std::to_string(s.view.stream) + ", group " +
               std::to_string(s.view.group) + ", " + rectText(s.rectangle);
    }
    return out;
}

// The keys are the same for every state, except "view", which is there when a display was set. The
// chapters and stream languages are not written; a check on them shows what it found in its result
// text.
QJsonObject stateJson(const PlayerState& s)
{
    QJsonArray titles;
    for (const int t : s.titles) {
        titles.append(t);
    }
    QJsonObject out{{QStringLiteral("stopped"), s.stopped},
                    {QStringLiteral("playing"), s.playing},
                    {QStringLiteral("repeats"), s.repeats},
                    {QStringLiteral("pauseMs"), double(s.pauseMs)},
                    {QStringLiteral("page"), s.page},
                    {QStringLiteral("button"), s.button},
                    {QStringLiteral("titles"), titles}};
    if (s.viewed) {
        QJsonObject view = rectJson(s.rectangle);
        view.insert(QStringLiteral("mode"), QString::fromStdString(s.view.mode));
        view.insert(QStringLiteral("stream"), s.view.stream);
        view.insert(QStringLiteral("group"), s.view.group);
        out.insert(QStringLiteral("view"), view);
    }
    return out;
}

// Runs one --play value. False when a check failed or the player could not go on.
bool play(const Disc& disc, const QString& steps, bool json, Display display, QJsonArray& out)
{
    QJsonArray log;
    bool ok = true;
    // Every step ends in a call of this. In text mode the line is printed at once; the log entry
    // is made in both modes. `reached` is given for steps that move the player, so checks and
    // stream choices have no "state" in the log.
    const auto record = [&](const QString& step, const std::string& result, bool good,
                            const PlayerState* reached = nullptr) {
        if (!json) {
            print("  " + step.toStdString() + ": " + result + "\n");
        }
        QJsonObject entry{{QStringLiteral("step"), step},
                          {QStringLiteral("result"), QString::fromStdString(result)},
                          {QStringLiteral("ok"), good}};
        if (reached != nullptr) {
            entry.insert(QStringLiteral("state"), stateJson(*reached));
        }
        log.append(entry);
        // Once false, `ok` stays false, so a later step that succeeds cannot hide an earlier
        // failure.
        ok = ok && good;
    };
    if (!json) {
        print("play: " + steps.toStdString() + "\n");
    }
    Player player(disc);
    // Set before start, so that the display already applies to the first play and to the state
    // reported for it.
    player.setDisplay(display);
    std::string error;
    PlayerState state;
    // start runs only if open succeeded, and both write to `error`, so one record serves either
    // failure. No step is tried after it, since there would be no position to press a key from.
    if (!player.open(disc.path, error) || !player.start(state, error)) {
        record(QStringLiteral("start"), error, false);
        out.append(QJsonObject{{QStringLiteral("play"), steps}, {QStringLiteral("steps"), log}});
        return false;
    }
    record(QStringLiteral("start"), stateText(state), true, &state);
    for (QString step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // simplified() trims the step and turns each run of white space into one space, so the
        // split below gives no empty words: "  select   3 " becomes "select" and "3". A step of
        // blanks alone becomes empty and is skipped.
        step = step.simplified();
        if (step.isEmpty()) {
            continue;
        }
        const QStringList words = step.split(QLatin1Char(' '));
        // Checks read the state left by the last start, key or wait and do not touch the player,
        // so several can follow one key: "activate; expect title 2; expect chapter 1" looks at the
        // same state twice.
        if (words.first() == QLatin1String("expect")) {
            const QString what = words.value(1);
            // value() gives an empty string past the end of the list, and toInt() then gives 0.
            // Checks without a number, such as "expect menu", therefore get here without harm and
            // do not use `value`.
            const int value = words.value(2).toInt();
            bool good = false;
            std::string found;
            if (what == QLatin1String("playing")) {
                good = state.playing && !state.stopped;
                found = stateText(state);
            } else if (what == QLatin1String("menu")) {
                // Page 0 means the player is not at a menu, so neither playing nor stopped is not
                // enough by itself.
                good = !state.playing && !state.stopped && state.page > 0;
                found = stateText(state);
            } else if (what == QLatin1String("repeats")) {
                good = state.repeats == value;
                found = std::to_string(state.repeats) + (state.repeats == 1 ? " repeat" : " repeats");
            } else if (what == QLatin1String("pause")) {
                // An upper limit, unlike the other numbers: with "expect pause 500" a pause of 480
                // ms passes and one of 520 ms fails.
                good = state.pauseMs <= value;
                found = "a pause of " + std::to_string(state.pauseMs) + " ms";
            } else if (what == QLatin1String("titles")) {
                std::vector<int> expected;
                for (qsizetype w = 2; w < words.size(); ++w) {
                    expected.push_back(words.at(w).toInt());
                }
                // The whole list must agree in length and order: "expect titles 1 2" fails for 2
                // then 1, and also for 1, 2, 3.
                good = state.titles == expected;
                found = state.titles.empty() ? std::string("no title played") : stateText(state);
            } else if (what == QLatin1String("page")) {
                // A stopped disc fails this check even if the page number in the state agrees.
                good = !state.stopped && state.page == value;
                found = "page " + std::to_string(state.page);
            } else if (what == QLatin1String("button")) {
                good = !state.stopped && state.button == value;
                found = "button " + std::to_string(state.button);
            } else if (what == QLatin1String("title")) {
                // Exactly one title must have been played. If the step played 1 and then 2,
                // "expect title 2" fails, and "expect titles 1 2" is the check that fits.
                good = state.titles.size() == 1 && state.titles.front() == value;
                found = state.titles.empty() ? std::string("no title played") : stateText(state);
            } else if (what == QLatin1String("chapter")) {
                good = state.chapters.size() == 1 && state.chapters.front() == value;
                found = state.chapters.empty() ? std::string("no title played")
                                               : "chapter " + std::to_string(state.chapters.front());
            } else if (what == QLatin1String("no") && words.value(2) == QLatin1String("title")) {
                good = state.titles.empty();
                found = stateText(state);
            } else if (what == QLatin1String("audio") || what == QLatin1String("subtitle") ||
                       what == QLatin1String("forced")) {
                // All three choices are vectors of the same type inside `state`, so the reference
                // binds to the one chosen without a copy.
                const std::vector<std::string>& seen = what == QLatin1String("audio")      ? state.audioLanguages
                                                       : what == QLatin1String("subtitle") ? state.subtitleLanguages
                                                                                           : state.forcedLanguages;
                // As with titles, one entry is required, so a step that played two titles fails.
                // An empty entry means no stream was chosen; it is reported as "none" and cannot
                // match, because unknownStep demands two letters.
                good = seen.size() == 1 && seen.front() == words.value(2).toStdString();
                found = seen.empty() ? std::string("no title played")
                                     : what.toStdString() + " " + (seen.front().empty() ? "none" : seen.front());
            } else {
                // main refuses any other word through unknownStep before the disc is read. A check
                // added to that pattern but not handled above would land here and fail instead of
                // passing unnoticed.
                record(step, "unknown check", false);
                continue;
            }
            // A failed check does not end the run: the player is still where it was, so the steps
            // after it are carried out and reported too.
            record(step, good ? std::string("ok") : "FAILED, found " + found, good);
            continue;
        }
        if (words.first() == QLatin1String("audio") || words.first() == QLatin1String("subtitle")) {
            // The number is merely stored in the player and `state` stays as it is, so the step
            // has to come before the key that starts the title: "audio 2; activate; expect audio
            // en".
            const int number = words.value(1).toInt();
            if (words.first() == QLatin1String("audio")) {
                player.chooseAudio(number);
            } else {
                player.chooseSubtitle(number);
            }
            record(step, "stream " + std::to_string(number) + " for the titles played from here on", true);
            continue;
        }
        if (words.first() == QLatin1String("wait")) {
            // Rounds instead of cutting off, because a decimal fraction is seldom exact in binary:
            // 1.005 * 1000 comes out just below 1005 and would lose a millisecond. "wait 2.5"
            // gives 2500.
            const long ms = std::lround(words.value(1).toDouble() * 1000);
            if (!player.wait(ms, state, error)) {
                record(step, error, false);
                // When the player cannot go on, the loop ends, unlike after a failed check: the
                // remaining steps would count on a position that was not reached.
                break;
            }
            record(step, stateText(state), true, &state);
            continue;
        }
        // Whatever is left is a key, handed over as the whole simplified step, so "select 3" and
        // "activate then menu" arrive with their further words.
        if (!player.press(step.toStdString(), state, error)) {
            record(step, error, false);
            break;
        }
        record(step, stateText(state), true, &state);
    }
    out.append(QJsonObject{{QStringLiteral("play"), steps}, {QStringLiteral("steps"), log}, {QStringLiteral("ok"), ok}});
    return ok;
}

// "" when every step of a --play value is one the player knows; otherwise the first that is not.
QString unknownStep(const QString& steps)
{
    // Anchored at both ends, so the whole step must match: "wait 1.5" passes, "wait .5" and
    // "select" do not. A new step has to be added here as well as in play, the help text and the
    // usage message. Being static, the pattern is built once.
    static const QRegularExpression known(QStringLiteral(
        "^(up|down|left|right|activate|activate then menu|select [0-9]+|menu|title|wait [0-9]+(\\.[0-9]+)?|"
        "expect (page|button|title|chapter|repeats|pause) [0-9]+|expect titles( [0-9]+)+|expect no title|expect playing|"
        "expect menu|(audio|subtitle) [0-9]+|expect (audio|subtitle|forced) [a-z][a-z])$"));
    for (QString step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Split and simplified exactly as in play, so the text tested is the text that will run.
        // Empty steps are passed over in both.
        step = step.simplified();
        if (!step.isEmpty() && !known.match(step).hasMatch()) {
            return step;
        }
    }
    return {};
}

}  // namespace

// Refuses bad arguments before the disc is opened, then reads the disc, prints the listing if
// wanted, runs each --play in the order given, and last prints the JSON report. Each stage that
// can fail returns its own exit status.
int main(int argc, char** argv)
{
    // Must exist before QCoreApplication::arguments() is called further down.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrel-dvdcheck"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows what a DVD player finds on DISC (a folder holding VIDEO_TS, VIDEO_TS itself, or an\n"
        "ISO image): every menu page with its buttons, links, automatic actions and the colours\n"
        "seen in the Normal, Select and Active states, and the video, subpicture streams and\n"
        "button groups of each display mode. Each --play starts at the first play and\n"
        "runs its steps, separated by ';': up, down, left, right, activate, activate then menu\n"
        "(the remote's menu key as soon as the title plays), select N, menu and title (the\n"
        "remote's menu and title keys), wait SECONDS (the disc plays on meanwhile: a page with\n"
        "sound repeats, a title plays on), audio N and subtitle N (the remote's keys: stream N of\n"
        "the titles played from then on), and the checks expect page P, expect button B, expect\n"
        "title T, expect titles T... (the titles the step played, in order), expect chapter C\n"
        "(where that title started), expect no title, expect playing (a title plays), expect menu\n"
        "(a page shows its buttons), expect repeats N (how often the page started again during\n"
        "the step), expect pause MS (its waits at a page that plays paused at most MS ms: a still,\n"
        "no buttons, a skip in its clock), expect audio LANG and expect subtitle LANG (the\n"
        "languages of the streams the title played with), expect forced LANG (the title played\n"
        "with subtitles off and stream LANG chosen, whose forced pictures show). With --play only\n"
        "the steps and their results are printed, unless --list asks for the listing of the disc\n"
        "too.\n"
        "Exit status: 0 all well, 1 a check failed, 2 the disc cannot be read, 64 usage error."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DISC"), QStringLiteral("the disc to check"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print one JSON object."));
    const QCommandLineOption plays(QStringLiteral("play"), QStringLiteral("Key presses and checks."),
                                   QStringLiteral("STEPS"));
    const QCommandLineOption displayOption(QStringLiteral("display"),
                                           QStringLiteral("Play as a player on a 4:3 or 16:9 set does."),
                                           QStringLiteral("ASPECT"));
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("With --play, print the listing of the disc too."));
    parser.addOption(json);
    parser.addOption(plays);
    parser.addOption(displayOption);
    parser.addOption(list);
    // parse() and not process(), which would print errors and leave the program by itself with a
    // status other than 64. With parse() the errors and --help are handled here.
    const QString aspect = parser.parse(QCoreApplication::arguments()) ? parser.value(displayOption) : QString();
    // An empty value, as in --display "", is refused too because the option counts as set. After
    // this test an empty `aspect` can only mean that the option was not given.
    if (!parser.errorText().isEmpty() || (parser.isSet(displayOption) && aspect != QLatin1String("4:3") && aspect != QLatin1String("16:9"))) {
        std::fprintf(stderr, "kestrel-dvdcheck: %s\n",
                     parser.errorText().isEmpty() ? "--display takes 4:3 or 16:9, the aspect of the set"
                                                  : qPrintable(parser.errorText()));
        return 64;
    }
    const Display display = aspect.isEmpty() ? Display::None : aspect == QLatin1String("4:3") ? Display::FourThree : Display::Wide;
    // Comes before the count of discs, so that --help works without naming one.
    if (parser.isSet(QStringLiteral("help"))) {
        print(parser.helpText().toStdString());
        return 0;
    }
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "kestrel-dvdcheck: give one disc\nTry 'kestrel-dvdcheck --help'.\n");
        return 64;
    }
    // Every --play is checked before the disc is read and before anything is printed, so a
    // mistyped step in the last one does not surface after the earlier ones have run.
    for (const QString& steps : parser.values(plays)) {
        const QString step = unknownStep(steps);
        if (!step.isEmpty()) {
            std::fprintf(stderr,
                         "kestrel-dvdcheck: --play: '%s' is not a step (up, down, left, right, activate, "
                         "activate then menu, select N, menu, title, wait SECONDS, audio N, subtitle N, "
                         "expect page P, expect button B, expect title T, expect titles T..., expect chapter C, "
                         "expect no title, expect playing, expect menu, expect repeats N, expect pause MS, expect audio LANG, "
                         "expect subtitle LANG, expect forced LANG)\n",
                         qPrintable(step));
            return 64;
        }
    }
    const std::string path = parser.positionalArguments().first().toStdString();
    Disc disc;
    std::string error;
    if (!readDisc(path, disc, error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    const bool asJson = parser.isSet(json);
    // This governs the text listing alone. With --json the report below always holds the disc's
    // contents, and --list changes nothing.
    if (!asJson && (!parser.isSet(plays) || parser.isSet(list))) {
        print(path + ": " + std::to_string(disc.pages.size()) + " menu pages, " + std::to_string(disc.titleList.size()) +
              " titles\n");
        print(sizeText(disc.bytes));
        for (const Domain& domain : disc.domains) {
            print(domainText(domain));
        }
        for (const Title& title : disc.titleList) {
            print(titleText(title, titlesDomain(disc, title)));
        }
        for (const Page& page : disc.pages) {
            print(pageText(page, menuDomain(disc, page)));
        }
    }
    bool ok = true;
    QJsonArray runs;
    for (const QString& steps : parser.values(plays)) {
        // play stands to the left of && so that it is called even when an earlier run has failed.
        // The other way round, the first failure would skip all later runs.
        ok = play(disc, steps, asJson, display, runs) && ok;
    }
    // Printed once after all runs, because stdout must hold a single JSON object; play prints
    // nothing in this mode and gathers its log in `runs`.
    if (asJson) {
        QJsonArray pages;
        for (const Page& page : disc.pages) {
            pages.append(pageJson(page));
        }
        QJsonArray domains;
        for (const Domain& domain : disc.domains) {
            domains.append(domainJson(domain));
        }
        QJsonArray titleList;
        for (const Title& title : disc.titleList) {
            titleList.append(titleJson(title, titlesDomain(disc, title)));
        }
        QJsonArray media;
        for (const std::string& medium : mediaHolding(disc.bytes)) {
            media.append(QString::fromStdString(medium));
        }
        // "titles" is the count and "titleList" the titles themselves. The size is written as a
        // double, which is exact for any size up to 2^53 bytes.
        const QJsonObject report{{QStringLiteral("disc"), QString::fromStdString(path)},
                                 {QStringLiteral("bytes"), double(disc.bytes)},
                                 {QStringLiteral("media"), media},
                                 {QStringLiteral("domains"), domains},
                                 {QStringLiteral("titles"), int(disc.titleList.size())},
                                 {QStringLiteral("titleList"), titleList},
                                 {QStringLiteral("pages"), pages},
                                 {QStringLiteral("plays"), runs},
                                 {QStringLiteral("ok"), ok}};
        print(QJsonDocument(report).toJson(QJsonDocument::Indented).toStdString());
    }
    // Without --play nothing sets `ok` to false, so a disc that could be read ends with 0.
    return ok ? 0 : 1;
}
