/*
 * Feeds arbitrary bytes to the program's parsers and folder handling, and checks that what comes
 * back keeps certain rules. The exercise functions take a byte block, cut it into the inputs a
 * parser expects, and return a short text that tells how the input was taken. A refusal is a
 * normal outcome; a result that contradicts a rule goes to brokenPromise(), which ends the
 * process. The functions that need files work in a ScratchFolder that lives as long as the
 * process, so they first clear what an earlier call left there. The two picture subtitle functions
 * share checkPictureTrack() for their results.
 */
#include "exercise/dvd_exercise.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include "dvd/build_progress.h"
#include "dvd/disc_outputs.h"
#include "dvd/dvd_request.h"
#include "dvd/film_options.h"
#include "dvd/languages.h"
#include "dvd/menu_pictures.h"
#include "dvd/output_record.h"
#include "dvd/size_model.h"
#include "dvd/subtitle_packets.h"
#include "dvd/title_media.h"
#include "generate/format_record.h"
#include "generate/menu_description_reader.h"
#include "generate/output_naming.h"
#include "generate/text_buffer.h"
#include "subtitles/dvd_subpicture.h"
#include "subtitles/pgs.h"
#include "subtitles/picture_fit.h"
#include "subtitles/subtitle_reader.h"

namespace kestrel {

namespace {

namespace fs = std::filesystem;

// Ends the process with abort(), which runs no static destructors, so the ScratchFolder and the
// files that led to the failure stay on disk. The detail is printed as a C string and stops at its
// first zero byte, so binary input may show in part.
[[noreturn]] void brokenPromise(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "broken promise: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// Copies by length, not up to a zero byte, so zero bytes in the input reach the parsers too.
std::string textOf(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A file that is missing or cannot be opened gives an empty string. The callers compare with texts
// that are not empty, so a removed file shows up as a difference.
std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text;
    char buffer[4096];
    // The last read() falls short and fails, yet its bytes count: gcount() keeps the loop going
    // for them. A file of 5000 bytes comes as 4096, then 904, and the next read yields 0 and ends
    // the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, std::size_t(in.gcount()));
    }
    return text;
}

// The stream is a temporary, closed at the end of the statement, so the file is complete before
// the next line reads it. Nothing reports a failed write, and the folder must exist already.
void writeAll(const fs::path& file, std::string_view text)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));
}

// A folder of this process in the temporary folder, removed at exit.
class ScratchFolder {
public:
    // The process number keeps processes that run side by side apart, and the name keeps the
    // folders of one process apart. A folder left by an earlier process with the same number is
    // removed first, so the folder starts empty.
    explicit ScratchFolder(const char* name)
    {
        std::error_code error;
        path_ = fs::temp_directory_path(error) /
                (std::string("kestrel-fuzz-") + name + "-" + std::to_string(static_cast<long>(::getpid())));
        fs::remove_all(path_, error);
        fs::create_directories(path_, error);
    }
    // Uses the overload with an error code, because an exception that leaves a destructor would
    // terminate the program.
    ~ScratchFolder()
    {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    // A copy would own the same folder, and the first of the two to be destroyed would remove it
    // under the other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Every picture GP1.txt names beside the background, cut from the background where it can be
// read: the buttons' artwork and masks, the thumbnails' masks (none for a rectangle larger than
// the reader takes, so that a record's size never becomes a file's).
void writeButtonPictures(const fs::path& folder, const MenuDesign& design)
{
    QImageReader reader(QString::fromStdString((folder / "DSC_BG.bmp").string()));
    reader.setAutoTransform(false);
    const QImage background = reader.read();
    // Without a readable background there is nothing to cut from; loadPagePictures() then meets
    // the folder without button pictures.
    if (background.isNull()) {
        return;
    }
    const auto cut = [&](const Rect16& r, void (*name)(ButtonId, TextBuffer&), ButtonId id) {
        // In a 720 x 480 frame a rectangle of up to 1440 x 960 is still cut, so rectangles
        // somewhat too large do reach the loader.
        if (rectWidth(r) > 2 * design.frame.width || rectHeight(r) > 2 * design.frame.height) {
            return;
        }
        TextBuffer file;
        name(id, file);
        // QImage::copy() keeps the size asked for even where the rectangle reaches past the
        // background and fills the rest with zero pixels, so the file has the rectangle's size.
        background.copy(r.left, r.top, rectWidth(r), rectHeight(r))
            .save(QString::fromStdString((folder / file.text()).string()), "BMP");
    };
    // Artwork and mask get the same piece of the background, so a mask here is an ordinary picture
    // and need not be black and white.
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const Rect16& r = design.buttonRegions.rects[id];
        if (rectHasArea(r)) {
            cut(r, buttonArtFileName, id);
            cut(r, buttonMaskFileName, id);
        }
    }
    // A thumbnail file is written when both the thumbnail's rectangle and that of its button have
    // an area.
    for (ButtonId id = 0; id < kButtonMain; ++id) {
        const Rect16& r = design.thumbnailRegions.rects[id];
        if (rectHasArea(r) && rectHasArea(design.buttonRegions.rects[id])) {
            cut(r, thumbnailFileName, id);
        }
    }
}

// Checks the round trip of a time: parsed, written and parsed again it must give the same number
// of milliseconds. The written form may differ from the text given, since the values are compared
// and not the spellings.
void checkTime(std::string_view text)
{
    std::string error;
    const std::optional<std::int64_t> ms = dvd::parseTime(text, error);
    if (!ms) {
        if (error.empty()) {
            brokenPromise("a time was refused without a reason", std::string(text));
        }
        return;
    }
    const std::string written = dvd::formatTime(*ms);
    const std::optional<std::int64_t> again = dvd::parseTime(written, error);
    if (!again || *again != *ms) {
        brokenPromise("a time does not come back from its written form", std::string(text) + " -> " + written);
    }
}

}  // namespace

// The first byte picks the option parser and the remaining bytes are the option's value. The
// checks in the cases apply to accepted values; the shared check at the end asks a refused one for
// a reason.
std::string exerciseDiscOptions(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return "refused";
    }
    const char kind = char(data[0]);
    const std::string value = textOf(data + 1, size - 1);
    std::string error;
    bool accepted = false;
    switch (kind) {
    case 't': {
        dvd::TitleRequest request;
        accepted = dvd::parseTitleOption(value, request, error);
        if (accepted && (request.page < 1 || request.file.empty() || request.button >= kButtonNext)) {
            brokenPromise("a --title value was accepted without a page, a numbered button and a file", value);
        }
        // The start was parsed from the option's own syntax; writing it out and passing it to
        // checkTime() shows that formatTime() gives a text parseTime() takes back.
        if (accepted && request.startMs) {
            checkTime(dvd::formatTime(*request.startMs));
        }
        break;
    }
    case 'x': {
        dvd::TextRequest request;
        accepted = dvd::parseTextOption(value, request, error);
        // A text with a size of 255 still passes; 256 breaks the promise.
        if (accepted && (request.page < 1 || request.text.size() > 255)) {
            brokenPromise("a --text value was accepted without a page or with a text too long", value);
        }
        break;
    }
    case 'c': {
        dvd::ChapterOption option;
        accepted = dvd::parseChapterOption(value, option, error);
        if (accepted && (option.file.empty() || (option.pointsMs.empty() && !option.everyMs))) {
            brokenPromise("a --chapters value was accepted without a file or a point", value);
        }
        // Runs for a refused value as well, over whatever points the option holds by then.
        for (const std::int64_t point : option.pointsMs) {
            checkTime(dvd::formatTime(point));
        }
        break;
    }
    case 'm': {
        const std::optional<dvd::Medium> medium = dvd::parseMedium(value, error);
        accepted = medium.has_value();
        if (accepted && medium->bytes == 0) {
            brokenPromise("a medium of no bytes was accepted", value);
        }
        break;
    }
    case 'a': {
        dvd::MenuAudioRequest request;
        accepted = dvd::parseMenuAudioOption(value, request, error);
        // Page 0 passes here, whereas --title, --text and --play-all must give a page of at least
        // 1.
        if (accepted && (request.page < 0 || request.file.empty())) {
            brokenPromise("a --menu-audio value was accepted without a page or a file", value);
        }
        break;
    }
    case 'p': {
        dvd::PlayAllRequest request;
        accepted = dvd::parsePlayAllOption(value, request, error);
        if (accepted && (request.page < 1 || request.button >= kButtonNext)) {
            brokenPromise("a --play-all value was accepted without a page and a numbered button", value);
        }
        break;
    }
    case 's': {
        dvd::SubtitleOption option;
        accepted = dvd::parseSubtitleOption(value, option, error);
        if (accepted && (option.file.empty() || option.subtitleFile.empty())) {
            brokenPromise("a --subtitles value was accepted without a film and a subtitle file", value);
        }
        break;
    }
    case 'f': {
        dvd::FileAtTime film;
        accepted = dvd::parseFileAtTime(value, film, error);
        if (accepted && film.file.empty()) {
            brokenPromise("FILE@TIME was accepted without a file", value);
        }
        break;
    }
    default:
        // The first byte was no kind letter, so it belongs to the time: for "1:30" the whole text
        // is checked, not ":30". The outcome is "time" whether or not the text was a valid one.
        checkTime(textOf(data, size));
        return "time";
    }
    if (!accepted && error.empty()) {
        brokenPromise("a value was refused without a reason", value);
    }
    return accepted ? "accepted" : "refused";
}

// Reads the same text as the output of several tools in turn: a film's facts, a probed duration, a
// packet report and ffmpeg's progress. A text that is none of these is a normal case; the readers
// have to cope and leave consistent results.
std::string exerciseToolReports(const std::uint8_t* data, std::size_t size)
{
    const std::string text = textOf(data, size);
    const dvd::MediaFacts facts = dvd::readMediaFacts(text, designFrameOf(VideoStandard::Pal));
    (void)dvd::parseProbedDuration(text);
    const dvd::PacketReport packets = dvd::readPacketReport(text);
    // A report marked unreadable must not leave packets behind, or a caller that looks at the list
    // alone would take them for real.
    if (!packets.readable && !packets.packets.empty()) {
        brokenPromise("packets were read from a report that is not one", text);
    }
    // The order of the three tests matters. Once the marks are known to be sorted, equal ones are
    // neighbours, so adjacent_find() finds repeats, and the first is the smallest, so it alone is
    // tested for being negative. Marks of 0, 5000, 5000 fail the second test.
    if (!std::is_sorted(facts.chapterMarksMs.begin(), facts.chapterMarksMs.end()) ||
        std::adjacent_find(facts.chapterMarksMs.begin(), facts.chapterMarksMs.end()) != facts.chapterMarksMs.end() ||
        (!facts.chapterMarksMs.empty() && facts.chapterMarksMs.front() < 0)) {
        brokenPromise("the film's chapter marks are not sorted, once each, from its start", text);
    }
    int forced = 0;
    for (const dvd::SubtitleTrack& track : facts.subtitles) {
        forced += track.forced ? 1 : 0;
        // An empty language passes, for a track that names none; one that is given must be known
        // to knownLanguage().
        if (!track.language.empty() && !dvd::knownLanguage(track.language)) {
            brokenPromise("a subtitle track's language is no two-letter code", text);
        }
    }
    for (const dvd::AudioTrack& track : facts.audio) {
        if ((!track.language.empty() && !dvd::knownLanguage(track.language)) || track.channels < 1) {
            brokenPromise("a sound track's language is no two-letter code, or it has no channel", text);
        }
    }
    dvd::FfmpegProgressReader whole;
    whole.feed(text);
    dvd::FfmpegProgressReader pieces;
    // Pieces of changing sizes, taken from the bytes themselves.
    std::size_t at = 0;
    // The first piece is 1 to 7 bytes long. A first byte of 9 gives 9 % 7 + 1 = 3, and the pieces
    // then grow 4, 5 and so on up to 13, after which they start again at 1. Empty input has no
    // first byte to read, hence the test.
    std::size_t step = size == 0 ? 1 : std::size_t(data[0] % 7) + 1;
    while (at < size) {
        const std::size_t length = std::min(step, size - at);
        pieces.feed(std::string_view(text).substr(at, length));
        at += length;
        step = step % 13 + 1;
    }
    // The pieces break lines and numbers at arbitrary places, so a reader that does not carry an
    // unfinished line over to the next feed() would differ here.
    if (whole.outTimeUs() != pieces.outTimeUs() || whole.ended() != pieces.ended()) {
        brokenPromise("ffmpeg's progress read in pieces differs from the progress read whole", text);
    }
    return "read: " + std::to_string(facts.audio.size()) + " sound, " + std::to_string(facts.subtitles.size()) +
           " subtitle (" + std::to_string(forced) + " forced), " + std::to_string(facts.chapterMarksMs.size()) +
           " chapter marks";
}

// Cuts the input into GP1.txt, an optional format record and a picture, writes them as an asset
// folder and takes it through the steps a build uses: readAssetFolder(), loadPagePictures(), then
// the slots, the menu frame and the state pictures. A refusal at either reading step ends the run
// with its reason.
std::string exerciseAssetFolder(const std::uint8_t* data, std::size_t size)
{
    static ScratchFolder scratch("assets");
    // GP1.txt's length; its top bit says that the format record follows GP1.txt, after a length
    // of its own in two bytes.
    const bool withRecord = size >= 2 && (data[0] & 0x80) != 0;
    std::size_t at = size < 2 ? size : 2;
    // Fifteen bits of length, high byte first, cut to what is there. The bytes 0x81 0x02 announce
    // a record and a text of 1 * 256 + 2 = 258 bytes; if 100 bytes follow, the text takes those
    // 100. Input shorter than two bytes gives an empty text.
    const std::size_t textLength = size < 2 ? 0 : std::min<std::size_t>(size - 2, std::size_t(data[0] & 0x7F) * 256 + data[1]);
    const std::string text = textOf(data + at, textLength);
    at += textLength;
    std::string record;
    if (withRecord && size - at >= 2) {
        // This length uses all sixteen bits, since no flag is taken from it, and is cut to the
        // bytes left in the same way.
        const std::size_t recordLength = std::min<std::size_t>(size - at - 2, std::size_t(data[at]) * 256 + data[at + 1]);
        record = textOf(data + at + 2, recordLength);
        at += 2 + recordLength;
    } else if (withRecord) {
        // Fewer than two bytes remain, too few for the record's length. They are dropped, and an
        // empty record and an empty picture are written.
        at = size;
    }
    const std::string picture = textOf(data + at, size - at);
    std::error_code error;
    // The folder is shared by the calls. A format record or button pictures from the last input
    // would otherwise stay and change the outcome of this one.
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path(), error)) {
        fs::remove_all(entry.path(), error);
    }
    writeAll(scratch.path() / "GP1.txt", text);
    // The remaining bytes serve as both background and subpicture.
    writeAll(scratch.path() / "DSC_BG.bmp", picture);
    writeAll(scratch.path() / "DSC_SP.bmp", picture);
    if (withRecord) {
        writeAll(scratch.path() / kFormatRecordName, record);
    }
    MenuDesign design;
    AssetFolderProblem problem;
    // The outcome names the file and the message, so a refusal without either is a broken promise.
    if (!readAssetFolder(scratch.path(), design, problem)) {
        if (problem.message.empty() || problem.file.empty()) {
            brokenPromise("the asset folder was refused without a file and a reason", text);
        }
        return "refused: " + problem.file + ": " + problem.message;
    }
    if (withRecord) {
        // An accepted record's frame comes back from the record written for it.
        DesignFrame again;
        if (!readFormatRecord(formatRecordText(design.frame), again) || again != design.frame) {
            brokenPromise("an accepted record's frame does not come back from its written form", record);
        }
    }
    // Has to come after readAssetFolder(), which supplies the rectangles, and before
    // loadPagePictures(), which would otherwise find no button pictures.
    writeButtonPictures(scratch.path(), design);
    dvd::PagePictures pictures;
    std::string why;
    if (!dvd::loadPagePictures(scratch.path(), design, pictures, why)) {
        if (why.empty()) {
            brokenPromise("the asset folder's pictures were refused without a reason", text);
        }
        return "refused: " + why;
    }
    // What the page's kit makes of the pictures: the slots, the menu frame and the state pictures.
    const dvd::SlotMap slotMap = dvd::mapSlots(pictures.subpicture, design.stateColors[0]);
    dvd::Problems problems;
    // What is reported in problems is not judged here; the check below asks for the frame's size
    // alone.
    const QImage frame = dvd::composeMenuFrame(design, pictures, {}, {}, 1, problems);
    const QSize pageSize(design.frame.width, design.frame.height);
    if (frame.size() != pageSize || slotMap.width != pageSize.width() || slotMap.height != pageSize.height()) {
        brokenPromise("the menu frame or the slots do not have the page's size", text);
    }
    // The three states are drawn from the same slot map, and blending one over the frame must not
    // change the size either.
    for (int state = 1; state <= 3; ++state) {
        const QImage drawn = dvd::statePicture(slotMap, design, state);
        if (drawn.size() != pageSize || dvd::blendOver(frame, drawn).size() != pageSize) {
            brokenPromise("a state picture does not have the page's size", text);
        }
    }
    // Starts at 2 for the background and the subpicture. A button with an area adds 2, for artwork
    // and mask, and a loaded thumbnail mask adds 1: three buttons and one thumbnail mask give 2 +
    // 6 + 1 = 9.
    int pictureCount = 2;
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const Rect16& r = design.buttonRegions.rects[id];
        if (rectHasArea(r)) {
            (void)dvd::edgeOnlySlots(slotMap, r);
            pictureCount += 2;
        }
    }
    for (ButtonId id = 0; id < kButtonMain; ++id) {
        pictureCount += !pictures.thumbnailMask[id].isNull() ? 1 : 0;
    }
    std::string outcome = "read " + std::to_string(pictureCount) + " pictures, " + std::to_string(pageSize.width()) +
                          " x " + std::to_string(pageSize.height());
    if (slotMap.foldedPixels > 0) {
        outcome += ", " + std::to_string(slotMap.foldedPixels) + " pixels of no slot colour";
    }
    return outcome;
}

// Treats the input as the text of an output record and tests it against a small output folder that
// holds Kestrel's own file, files of the user's and links that lead outside. Whatever the text
// claims, the user's files and the links' targets must survive.
std::string exerciseOutputRecord(const std::uint8_t* data, std::size_t size)
{
    static ScratchFolder scratch("record");
    const fs::path& root = scratch.path();
    const fs::path out = root / "out";
    const fs::path outside = root / "outside";
    std::error_code error;
    // Both trees are built anew in each call, as the steps below remove and add files.
    // remove_all() deletes a symbolic link itself and does not follow it.
    fs::remove_all(out, error);
    fs::remove_all(outside, error);
    fs::create_directories(out / "kit", error);
    fs::create_directories(outside / "folder", error);
    writeAll(outside / "precious.txt", "outside");
    writeAll(outside / "folder" / "menu.png", "outside, through a linked folder");
    writeAll(out / "kit" / "ours.png", "Kestrel's");
    writeAll(out / "user.txt", "the user's");
    fs::create_symlink(outside / "precious.txt", out / "link.png", error);
    fs::create_directory_symlink(outside / "folder", out / "linked", error);
    // A swap's old disc set aside, with a file the user saved into it and an image of theirs.
    fs::create_directories(out / "VIDEO_TS", error);
    fs::create_directories(dvd::asidePath(out / "VIDEO_TS"), error);
    writeAll(dvd::asidePath(out / "VIDEO_TS") / "notes.txt", "the user's notes");
    writeAll(dvd::asidePath(outside / "disc.iso"), "the user's image");

    dvd::OutputRecord ours;
    // Relies on ours.png having been written above, since the identity is taken from the file on
    // disk.
    ours.add("kit/ours.png", *dvd::identityOf(out / "kit" / "ours.png"));
    std::string text = textOf(data, size);
    const std::string oursLine = dvd::formatOutputRecord(ours);
    // Takes the last line of the written record. The search starts at size - 2 to skip the final
    // line break: in "H\nL\n" it finds the break at index 1 and the line starts at 2. With a
    // single line rfind() gives npos, and npos + 1 is 0, the whole text. The line break put in
    // front ends whatever line the input left open.
    text += "\n" + oursLine.substr(oursLine.rfind('\n', oursLine.size() - 2) + 1);

    std::vector<std::string> rejected;
    const dvd::OutputRecord record = dvd::parseOutputRecord(text, &rejected);
    for (const dvd::RecordEntry& entry : record.entries) {
        if (!dvd::safeRecordEntry(entry.path)) {
            brokenPromise("the record gave an entry outside OUTDIR", entry.path);
        }
        if (record.older && dvd::ownership(out, record, entry.path) == dvd::Ownership::Ours) {
            brokenPromise("an entry of a record of names alone counts as Kestrel's", entry.path);
        }
    }
    for (const dvd::RecordEntry& image : record.images) {
        if (!dvd::safeImageEntry(image.path)) {
            brokenPromise("the record gave an image that is not an absolute path", image.path);
        }
    }
    if (!record.older) {
        const dvd::OutputRecord again = dvd::parseOutputRecord(dvd::formatOutputRecord(record));
        // Compares in order, so entries that come back complete but rearranged also count as
        // different.
        const auto sameEntries = [](const std::vector<dvd::RecordEntry>& a, const std::vector<dvd::RecordEntry>& b) {
            bool same = a.size() == b.size();
            for (std::size_t i = 0; same && i < a.size(); ++i) {
                same = a[i].path == b[i].path && a[i].identities == b[i].identities;
            }
            return same;
        };
        if (!sameEntries(again.entries, record.entries) || !sameEntries(again.images, record.images)) {
            brokenPromise("the record's entries do not read back as written", text);
        }
    }
    dvd::clearAside(out, record, out / "VIDEO_TS");
    dvd::clearAside(out, record, outside / "disc.iso");
    // The notes were written into the folder set aside but are looked for in VIDEO_TS itself:
    // clearAside() has to bring a user's file back before the old folder goes. The image has to
    // stay under its aside name.
    if (readAll(out / "VIDEO_TS" / "notes.txt") != "the user's notes" ||
        readAll(dvd::asidePath(outside / "disc.iso")) != "the user's image") {
        brokenPromise("a file of the user's in an old disc set aside was removed", text);
    }

    // Whatever the record says, a disc folder or image with something in it that Kestrel did not
    // write is never to be replaced, nor a file of the user's where the build writes; Kestrel's
    // own file is (the true line is in the record, unless the record is of names alone).
    writeAll(out / "AUDIO_TS", "a file of the user's where a disc folder goes");
    writeAll(outside / "disc.iso", "the user's image");
    // The input may happen to contain a true line for one of the user's files. Such a file then
    // counts as Kestrel's, so some checks below ask this first.
    const auto kestrels = [&](const std::string& entry) {
        return dvd::ownership(out, record, entry) == dvd::Ownership::Ours;
    };
    std::string why;
    const bool videoReplaceable = dvd::replaceableDiscFolder(out, "VIDEO_TS", record, why);
    if (videoReplaceable && !kestrels("VIDEO_TS/notes.txt")) {
        brokenPromise("a disc folder holding a file of the user's counts as replaceable", text);
    }
    if (dvd::replaceableDiscFolder(out, "AUDIO_TS", record, why)) {
        brokenPromise("a file of the user's where a disc folder goes counts as replaceable", text);
    }
    const bool imageReplaceable = dvd::replaceableImage(out, record, outside / "disc.iso", why);
    if (imageReplaceable && !dvd::ownImage(out, record, outside / "disc.iso")) {
        brokenPromise("an image Kestrel did not write counts as replaceable", text);
    }
    // Covers Kestrel's file, a user's file, a link, a file reached through a linked folder, and a
    // folder entry.
    const std::vector<std::string> planned = {"kit/ours.png", "user.txt", "link.png", "linked/menu.png", "kit/"};
    const std::vector<std::string> foreign = dvd::foreignFiles(out, record, planned);
    const auto listed = [&foreign](const std::string& entry) {
        return std::find(foreign.begin(), foreign.end(), entry) != foreign.end();
    };
    // For user.txt a true line in the record is an excuse; the link and the file behind the linked
    // folder must be listed whatever the record says.
    if ((!listed("user.txt") && !kestrels("user.txt")) || !listed("link.png") || !listed("linked/menu.png")) {
        brokenPromise("a file of the user's, a link or a file behind a linked folder is not in the way", text);
    }
    if (!record.older && listed("kit/ours.png")) {
        brokenPromise("Kestrel's own file, in the record, is in the way", text);
    }

    // Comes last, because it removes files that the checks above need in place.
    const dvd::StaleRemoval removal = dvd::removeStaleFiles(out, record, {});
    const auto intact = [](const fs::path& file, const char* expected) { return readAll(file) == expected; };
    if (!intact(outside / "precious.txt", "outside") ||
        !intact(outside / "folder" / "menu.png", "outside, through a linked folder") ||
        !intact(out / "user.txt", "the user's") || !fs::is_symlink(out / "link.png") ||
        !fs::is_symlink(out / "linked")) {
        brokenPromise("a file Kestrel did not write was removed", text);
    }
    // Entries that end in a slash are folders and are left out of the number.
    const auto files = std::count_if(removal.removed.begin(), removal.removed.end(),
                                     [](const std::string& entry) { return entry.back() != '/'; });
    return "removed " + std::to_string(files) + "; in the way " + std::to_string(foreign.size()) +
           "; replaceable: VIDEO_TS " + (videoReplaceable ? "yes" : "no") + ", image " + (imageReplaceable ? "yes" : "no");
}

std::string exerciseSubtitles(const std::uint8_t* data, std::size_t size)
{
    subtitles::Track track;
    subtitles::ReadError error;
    // The view points straight into the caller's bytes without a copy.
    if (!subtitles::readSubtitles(std::string_view(reinterpret_cast<const char*>(data), size), track, error)) {
        if (error.text.empty()) {
            brokenPromise("subtitles were refused without a reason", textOf(data, size));
        }
        return "refused: line " + std::to_string(error.line) + ": " + error.text;
    }
    for (std::size_t i = 0; i < track.cues.size(); ++i) {
        const subtitles::Cue& cue = track.cues[i];
        // Cues must be sorted by start, but equal starts and overlaps are allowed at this stage;
        // oneAtATime() deals with overlaps below.
        if (cue.endMs <= cue.startMs || cue.lines.empty() || (i > 0 && track.cues[i - 1].startMs > cue.startMs) ||
            cue.alignment < 1 || cue.alignment > 9) {
            brokenPromise("an accepted cue is out of order, empty or ends before it starts", textOf(data, size));
        }
    }
    const std::vector<subtitles::Cue> shown = subtitles::oneAtATime(track.cues);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        // Cues may touch: an end at 2000 and a next start at 2000 pass, a next start at 1999 does
        // not.
        if (shown[i].startMs < shown[i - 1].endMs) {
            brokenPromise("cues made one at a time overlap", textOf(data, size));
        }
    }
    return "cues " + std::to_string(track.cues.size());
}

namespace {

// The promises of a decoded picture track, and of its pictures in a 4:3 and a letterbox frame.
std::string checkPictureTrack(const subtitles::PictureTrack& track, std::size_t skipped, const std::string& input)
{
    for (std::size_t i = 0; i < track.cues.size(); ++i) {
        const subtitles::PictureCue& cue = track.cues[i];
        // Stricter than for text cues: a picture must have ended when the next one starts, though
        // both may fall on the same millisecond.
        if (cue.endMs <= cue.startMs || cue.startMs < 0 || (i + 1 < track.cues.size() && cue.endMs > track.cues[i + 1].startMs)) {
            brokenPromise("a picture is out of order, overlaps the next or ends before it starts", input);
        }
        // On a canvas 720 wide, a picture at x 700 may be 20 wide but not 21. The pixel count must
        // match exactly, as the pixels are addressed by width and height.
        if (cue.width <= 0 || cue.height <= 0 || cue.x < 0 || cue.y < 0 || cue.x + cue.width > track.canvasWidth ||
            cue.y + cue.height > track.canvasHeight ||
            cue.pixels.size() != std::size_t(cue.width) * std::size_t(cue.height)) {
            brokenPromise("a picture lies outside its canvas or has the wrong number of pixels", input);
        }
        for (const subtitles::View view : {subtitles::View::FourThree, subtitles::View::Letterbox}) {
            const subtitles::PictureFrame frame = subtitles::pictureFrame(480, view);
            const subtitles::CuePicture shown =
                subtitles::fitPictureCue(cue, track.canvasWidth, track.canvasHeight, 0, frame);
            // A cue may leave no picture in this view; there is then nothing to measure.
            if (shown.image.isNull()) {
                continue;
            }
            if (shown.x < 0 || shown.y < 0 || shown.x + shown.image.width() > frame.width ||
                shown.y + shown.image.height() > frame.height) {
                brokenPromise("a picture brought into the frame lies outside it", input);
            }
            for (int y = 0; y < shown.image.height(); ++y) {
                for (int x = 0; x < shown.image.width(); ++x) {
                    // A pixel of 0 is fully transparent. With fill, outline and edge it makes the
                    // four colours a DVD subpicture can hold, so a blended shade from scaling
                    // would be caught here.
                    const QRgb c = shown.image.pixel(x, y);
                    if (c != 0 && c != subtitles::kFillColour && c != subtitles::kOutlineColour &&
                        c != subtitles::kEdgeColour) {
                        brokenPromise("a picture brought into the frame holds another colour than the four", input);
                    }
                }
            }
        }
    }
    return "pictures " + std::to_string(track.cues.size()) + ", skipped " + std::to_string(skipped);
}

}  // namespace

// The input is a setup text up to the first zero byte, followed by packets that begin with their
// own length.
std::string exerciseDvdSubpictures(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t* end = data + size;
    const std::uint8_t* nul = std::find(data, end, std::uint8_t(0));
    const subtitles::DvdTrackSetup setup =
        subtitles::readDvdTrackSetup(std::string_view(reinterpret_cast<const char*>(data), std::size_t(nul - data)));
    std::vector<subtitles::TrackPacket> packets;
    // Without a zero byte the whole input is setup and there are no packets; stepping past the end
    // is avoided.
    const std::uint8_t* p = nul == end ? end : nul + 1;
    while (p < end) {
        const std::size_t left = std::size_t(end - p);
        // The length is high byte first and counts its own two bytes: 0x00 0x0A makes a packet of
        // 10 bytes.
        std::size_t length = left >= 2 ? (std::size_t(p[0]) << 8) | p[1] : left;
        // A length below 4 or beyond the end takes the rest of the input as one packet. This also
        // keeps the loop moving, as a length of 0 would leave p where it is.
        if (length < 4 || length > left) {
            length = left;
        }
        // Packets are stamped 0, 1000, 2000 and so on, so their times rise in the order of the
        // input.
        packets.push_back(subtitles::TrackPacket{std::int64_t(packets.size()) * 1000, -1, std::vector<std::uint8_t>(p, p + length)});
        p += length;
    }
    std::vector<subtitles::SkippedPicture> skipped;
    const subtitles::PictureTrack track = subtitles::readDvdSubtitles(packets, setup, skipped);
    // One packet can account for at most one skipped unit.
    if (skipped.size() > packets.size()) {
        brokenPromise("more units were skipped than there are", textOf(data, size));
    }
    for (const subtitles::SkippedPicture& s : skipped) {
        if (s.why.empty()) {
            brokenPromise("a unit was skipped without a reason", textOf(data, size));
        }
    }
    return checkPictureTrack(track, skipped.size(), textOf(data, size));
}

// Takes the bytes through supPackets() and then the PGS reader. Both add to the same list of
// skipped pictures, so the check for reasons covers both.
std::string exercisePgsSubtitles(const std::uint8_t* data, std::size_t size)
{
    std::vector<subtitles::SkippedPicture> skipped;
    const std::vector<subtitles::TrackPacket> packets = subtitles::supPackets(data, size, skipped);
    const subtitles::PictureTrack track = subtitles::readPgsSubtitles(packets, skipped);
    for (const subtitles::SkippedPicture& s : skipped) {
        if (s.why.empty()) {
            brokenPromise("a display set was skipped without a reason", textOf(data, size));
        }
    }
    const std::string outcome = checkPictureTrack(track, skipped.size(), textOf(data, size));
    // The same bytes once more as a single packet, past supPackets(), so the reader also meets
    // data that was not split beforehand. The promises are checked again, but the returned outcome
    // is that of the first run.
    std::vector<subtitles::SkippedPicture> alsoSkipped;
    const subtitles::PictureTrack asOnePacket = subtitles::readPgsSubtitles(
        {subtitles::TrackPacket{0, -1, std::vector<std::uint8_t>(data, data + size)}}, alsoSkipped);
    (void)checkPictureTrack(asOnePacket, alsoSkipped.size(), textOf(data, size));
    return outcome;
}

}  // namespace kestrel
