/*
 * Turns a design frame into a short text and back, and loads an asset folder by joining that text
 * with the menu description beside it. Loading has a fixed order: GP1.txt is parsed first and
 * gives a provisional frame; then the record, if there is one, is read under a size limit, parsed,
 * compared with the background picture and put in place of that frame. Results are built in local
 * copies, so a caller's frame or design changes only on success.
 */
#include "generate/format_record.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "generate/field_lines.h"

namespace kestrel {

namespace {


std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }


// Makes one pass over one record; the first problem found ends it and is kept in error_.
class RecordReader {
public:
    bool run(std::string_view text, DesignFrame& frame)
    {
        std::vector<FieldLine> lines;
        if (!splitFieldLines(text, "the record", lines, error_)) {
            return false;
        }
        std::optional<VideoStandard> standard;
        std::optional<DisplayAspect> aspect;
        // Holds the line where each key was seen, in the order of kKeys; 0 can mean "not yet"
        // because line numbers start at 1.
        int seen[3] = {0, 0, 0};
        static const char* const kKeys[3] = {"kestrel-format", "standard", "aspect"};
        for (const FieldLine& line : lines) {
            // front() is valid here, as splitFieldLines leaves out lines without a field.
            const std::string_view key = line.fields.front();
            int k = 0;
            // k ends as the key's index in kKeys, or as 3 when none matches; the branches below
            // rely on 0 being the version, 1 the standard and the rest the aspect.
            while (k < 3 && key != kKeys[k]) {
                ++k;
            }
            if (k == 3) {
                return fail(line.number, "unknown key " + quoted(key) +
                                             "; the keys are kestrel-format, standard and aspect");
            }
            if (seen[k] != 0) {
                return fail(line.number, "a second " + quoted(key) + " line (the first is line " +
                                             std::to_string(seen[k]) + ")");
            }
            seen[k] = line.number;
            if (line.fields.size() != 2) {
                return fail(line.number, quoted(key) + " takes one value, not " +
                                             std::to_string(line.fields.size() - 1));
            }
            const std::string_view value = line.fields[1];
            if (k == 0) {
                int version = 0;
                const auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), version);
                // from_chars stops at the first character it cannot use, so the end is compared
                // too: "1x" parses as 1 but leaves "x" over and is refused. A number too big for
                // an int sets the code and gets the same message.
                if (code != std::errc() || end != value.data() + value.size() || version < 1) {
                    return fail(line.number, quoted(value) + " is not a format version (a whole number, 1)");
                }
                if (version > kFormatRecordVersion) {
                    return fail(line.number, "the folder was written by a newer Kestrel (format " +
                                                 std::string(value) + "; this one reads format " +
                                                 std::to_string(kFormatRecordVersion) +
                                                 "): write it again with this one, or use the newer one");
                }
            } else if (k == 1) {
                if (value == "NTSC") {
                    standard = VideoStandard::Ntsc;
                } else if (value == "PAL") {
                    standard = VideoStandard::Pal;
                } else {
                    return fail(line.number, quoted(value) + " is not a standard; it is NTSC or PAL");
                }
            } else {
                if (value == "4:3") {
                    aspect = DisplayAspect::Standard4x3;
                } else if (value == "16:9") {
                    aspect = DisplayAspect::Wide16x9;
                } else {
                    return fail(line.number, quoted(value) + " is not an aspect; it is 4:3 or 16:9");
                }
            }
        }
        // Keys may come in any order, so a missing one shows only after the last line. It has no
        // line to point at, hence the 0.
        for (int k = 0; k < 3; ++k) {
            if (seen[k] == 0) {
                return fail(0, std::string("the record has no ") + quoted(kKeys[k]) +
                                   " line; it holds kestrel-format, standard and aspect");
            }
        }
        // Both optionals hold a value by now, since a key that was seen has either set its own or
        // ended the read.
        frame = designFrameOf(standard.value_or(VideoStandard::Ntsc), aspect.value_or(DisplayAspect::Standard4x3));
        return true;
    }

    const MenuDescriptionError& error() const { return error_; }

private:
    // Returns false so that a check can store its reason and end the read in one statement.
    bool fail(int line, std::string message)
    {
        error_ = MenuDescriptionError{line, std::move(message)};
        return false;
    }

    MenuDescriptionError error_;
};

// The whole file, at most `limit` bytes. False, with the reason, when it cannot be read or is
// larger.
bool readSmallFile(const std::filesystem::path& path, std::size_t limit, std::string& text, std::string& why)
{
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        why = "it is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "the file cannot be opened";
        return false;
    }
    char chunk[1024];
    // The last read usually comes up short and sets the fail state, but gcount still tells how
    // many bytes arrived; without that second test the tail would be lost. A file of 1100 bytes
    // comes as 1024 and then 76.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, std::size_t(in.gcount()));
        // Tested after each chunk, so text never grows more than one chunk past the limit.
        if (text.size() > limit) {
            why = "the file is larger than " + std::to_string(limit / 1024) + " KiB; the record is three short lines";
            return false;
        }
    }
    // Reaching the end sets eof and fail but not bad, so this catches only real read errors.
    if (in.bad()) {
        why = "the file cannot be read";
        return false;
    }
    return true;
}

std::string frameWords(VideoStandard standard)
{
    const DesignFrame frame = designFrameOf(standard);
    return std::to_string(frame.width) + " × " + std::to_string(frame.height) + " (" + standardName(standard) + ")";
}

}  // namespace

// The words from standardName and aspectName have to be the ones RecordReader accepts, or a folder
// written here could not be read back.
std::string formatRecordText(const DesignFrame& frame)
{
    return "kestrel-format " + std::to_string(kFormatRecordVersion) + "\nstandard " + standardName(frame.standard) +
           "\naspect " + aspectName(frame.aspect) + "\n";
}

bool readFormatRecord(std::string_view text, DesignFrame& frame, MenuDescriptionError* error)
{
    RecordReader reader;
    DesignFrame read;
    if (!reader.run(text, read)) {
        if (error != nullptr) {
            *error = reader.error();
        }
        return false;
    }
    frame = read;
    return true;
}

bool readAssetFolder(const std::filesystem::path& folder, MenuDesign& design, AssetFolderProblem& problem)
{
    MenuDesign read = design;
    MenuDescriptionError error;
    if (!readMenuDescriptionFile(folder / "GP1.txt", read, &error)) {
        problem = AssetFolderProblem{"GP1.txt", error.text()};
        return false;
    }
    const std::filesystem::path record = folder / kFormatRecordName;
    std::error_code code;
    // The link itself is looked at, not what it points to, so a dangling link counts as a record
    // and fails to open instead of passing for a folder without one.
    if (std::filesystem::symlink_status(record, code).type() != std::filesystem::file_type::not_found) {
        std::string text;
        std::string why;
        if (!readSmallFile(record, kMaxFormatRecordBytes, text, why)) {
            problem = AssetFolderProblem{kFormatRecordName, why};
            return false;
        }
        DesignFrame frame;
        if (!readFormatRecord(text, frame, &error)) {
            problem = AssetFolderProblem{kFormatRecordName, error.text()};
            return false;
        }
        // A picture that yields no standard is let through; only a definite mismatch is an error,
        // such as a PAL record beside a picture of NTSC size.
        const std::optional<VideoStandard> pictures = standardOfBackground(folder / "DSC_BG.bmp");
        if (pictures && *pictures != frame.standard) {
            problem = AssetFolderProblem{
                kFormatRecordName, std::string("it says ") + standardName(frame.standard) + ", but DSC_BG.bmp is " +
                                       frameWords(*pictures) +
                                       ": the record belongs to other assets; write the folder again with kestrel "
                                       "generate or OK in the settings dialog"};
            return false;
        }
        read.frame = frame;
    }
    design = read;
    return true;
}

}  // namespace kestrel
