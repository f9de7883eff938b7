/*
 * Parses the text of GP1.txt into a menu design in two stages. Each line is matched by its key,
 * checked and stored; after the last one, finish checks what spans several lines, such as missing
 * keys and incomplete buttons, and fills in text settings that a button did not give. Line numbers
 * double as the record of what was seen, with 0 for "not seen". The first problem stops the read.
 * Reading from a file adds a size limit and then sets the frame from the background picture, which
 * must follow parsing because parsing replaces the whole design.
 */
#include "generate/menu_description_reader.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "generate/field_lines.h"

namespace kestrel {

namespace {

// Opposite edges are equal, so this rectangle has no area and stands for "no such area" until a
// line sets one.
constexpr Rect16 kNoRect{-1, -1, -1, -1};


std::string inQuotes(std::string_view text)
{
    std::string out = "'";
    out.append(text);
    out += '\'';
    return out;
}


std::string nameOf(ButtonId id) { return buttonNames(id).textName; }

// Where each line of one button's section was seen (0: not seen).
struct SectionLines {
    int highlight = 0;
    int subtext = 0;
    int subsize = 0;
    int subcolor = 0;
    int suballign = 0;
    int bgplus = 0;
    int thumbnail = 0;
    int autoaction = 0;
    int updownlr = 0;
    // The rectangle of the 'bgplus' line waits here until finish compares it with the one from
    // 'highlight', as the two lines may come in either order.
    Rect16 bgplusRect;

    int first() const
    {
        int line = 0;
        for (int seen : {highlight, subtext, subsize, subcolor, suballign, bgplus, thumbnail,
                         autoaction, updownlr}) {
            if (seen != 0 && (line == 0 || seen < line)) {
                line = seen;
            }
        }
        return line;
    }
};

// Serves one text: design_, the line numbers and current_ carry over from line to line and are not
// reset, so a second run on the same object would report repeated lines.
class Reader {
public:
    // Sets the state that stays in force for whatever the text leaves out: no rectangles and no
    // automatic action. The labels do not come from the text at all, so they are filled in here.
    Reader()
    {
        const Rect16 none = kNoRect;
        design_.buttonRegions.rects.fill(none);
        design_.thumbnailRegions.rects.fill(none);
        design_.actionRegions.rects.fill(none);
        for (ButtonId id = 0; id < kButtonCount; ++id) {
            design_.buttonRegions.labels[id] = buttonLabel(id);
            design_.thumbnailRegions.labels[id] = buttonLabel(id);
            design_.actionRegions.labels[id] = buttonLabel(id);
        }
        design_.autoAction.fill(kNoButton);
    }

    // finish runs only after every line has been accepted, because its checks and fallbacks depend
    // on lines that may stand anywhere in the text.
    bool run(std::string_view text)
    {
        std::vector<FieldLine> lines;
        if (!splitFieldLines(text, "a menu description", lines, error_)) {
            return false;
        }
        for (const FieldLine& line : lines) {
            if (!readLine(line)) {
                return false;
            }
        }
        return finish();
    }

    const MenuDesign& design() const { return design_; }
    const MenuDescriptionError& error() const { return error_; }

private:
    bool fail(int line, std::string message)
    {
        error_.line = line;
        error_.message = std::move(message);
        return false;
    }

    // Has to come before a line's fields are read by index, since the helpers below index
    // line.fields without a check of their own. The key is not counted: "fontsize 20" has one
    // field.
    bool checkCount(const FieldLine& line, std::size_t count, const char* what)
    {
        const std::size_t found = line.fields.size() - 1;
        if (found == count) {
            return true;
        }
        return fail(line.number, inQuotes(line.fields[0]) + " takes " + what + " (" +
                                     std::to_string(count) + " fields after the key); found " +
                                     std::to_string(found));
    }

    // Tests the form first and the range second, so that each gets its own message: "12a" is not a
    // whole number, while a long run of digits is out of range. out is written only on success.
    bool number(const FieldLine& line, std::size_t index, long min, long max, const char* what,
                long& out)
    {
        const std::string_view field = line.fields[index];
        const char* first = field.data();
        const char* last = field.data() + field.size();
        bool digits = !field.empty();
        for (std::size_t i = 0; i < field.size(); ++i) {
            const char c = field[i];
            // A minus sign counts only in front and with something after it, so "-" and "1-2" are
            // refused. "-5" passes here and is then judged by the range.
            if (!((c >= '0' && c <= '9') || (c == '-' && i == 0 && field.size() > 1))) {
                digits = false;
            }
        }
        if (!digits) {
            return fail(line.number, inQuotes(field) + " is not a whole number (" + what + ")");
        }
        long value = 0;
        const auto result = std::from_chars(first, last, value);
        // When the number does not fit a long, from_chars reports an error and leaves value at 0,
        // which could pass the range test; the code must be looked at as well.
        if (result.ec != std::errc() || value < min || value > max) {
            return fail(line.number, inQuotes(field) + " is out of range for " + what + " (" +
                                         std::to_string(min) + " to " + std::to_string(max) + ")");
        }
        out = value;
        return true;
    }

    bool byteValue(const FieldLine& line, std::size_t index, const char* what, std::uint8_t& out)
    {
        long value = 0;
        if (!number(line, index, 0, 255, what, value)) {
            return false;
        }
        // The cast loses nothing, as number has already limited the value to 0 to 255.
        out = static_cast<std::uint8_t>(value);
        return true;
    }

    // Reads three fields from index on, which the caller's count check must have covered. The
    // chain stops at the first bad part, so the message names that one.
    bool color(const FieldLine& line, std::size_t index, RgbTriple& out)
    {
        return byteValue(line, index, "a colour's red", out.red) &&
               byteValue(line, index + 1, "a colour's green", out.green) &&
               byteValue(line, index + 2, "a colour's blue", out.blue);
    }

    // left right top bottom, each a signed 16-bit value; the rectangle must not be empty.
    bool rect(const FieldLine& line, std::size_t index, Rect16& out)
    {
        // Holds the edges in the order of the text: left, right, top, bottom.
        long v[4] = {};
        static const char* const kEdges[] = {"the left edge", "the right edge", "the top edge",
                                             "the bottom edge"};
        for (int i = 0; i < 4; ++i) {
            if (!number(line, index + std::size_t(i), -32768, 32767, kEdges[i], v[i])) {
                return false;
            }
        }
        // Rect16 takes top, left, bottom, right, so the values are reordered: "10 110 20 80"
        // becomes {20, 10, 80, 110}. The casts are exact because number kept each value within 16
        // bits.
        out = Rect16{std::int16_t(v[2]), std::int16_t(v[0]), std::int16_t(v[3]), std::int16_t(v[1])};
        if (!rectHasArea(out)) {
            return fail(line.number, "the rectangle " + std::string(line.fields[index]) + " " +
                                         std::string(line.fields[index + 1]) + " " +
                                         std::string(line.fields[index + 2]) + " " +
                                         std::string(line.fields[index + 3]) +
                                         " is empty: left must be below right and top below "
                                         "bottom");
        }
        return true;
    }

    // The names in the text are fixed and cannot point to other pictures; anything but the
    // expected name, compared exactly, is an error.
    bool fileName(const FieldLine& line, std::size_t index, const std::string& expected,
                  const char* what)
    {
        if (line.fields[index] == expected) {
            return true;
        }
        return fail(line.number, std::string(what) + " is read from " + inQuotes(expected) +
                                     "; found " + inQuotes(line.fields[index]));
    }

    // Stores the line number in seen as it passes, so the same variable later tells finish that
    // the line exists and where it is.
    bool once(const FieldLine& line, int& seen, const std::string& what)
    {
        if (seen != 0) {
            return fail(line.number, "a second " + what + "; the first is on line " +
                                         std::to_string(seen));
        }
        seen = line.number;
        return true;
    }

    // The section's button: "1" .. "34", "n" or "p".
    bool sectionButton(const FieldLine& line, ButtonId& id)
    {
        // Refusing the main button here also guards the arrays: sections_ has kButtonMain entries,
        // so an id let through must be below that.
        id = buttonIdOfTextName(line.fields[1]);
        if (id == kNoButton || id == kButtonMain) {
            return fail(line.number, inQuotes(line.fields[1]) +
                                         " is not a button with a section: the buttons are 1 "
                                         "to 34, n and p (the main button has 'mainbgplus')");
        }
        // Remembered for a following 'autoaction' line, which does not name its own button.
        current_ = id;
        return true;
    }

    // Unlike sectionButton, this accepts the main button, which can be led to or acted on although
    // it has no section.
    bool target(const FieldLine& line, std::size_t index, ButtonId& id)
    {
        id = buttonIdOfTextName(line.fields[index]);
        if (id == kNoButton) {
            return fail(line.number, inQuotes(line.fields[index]) +
                                         " is not a button: the names are 1 to 34, n, p and "
                                         "37 (the main button)");
        }
        return true;
    }

    // Serves all four colour keys, with state as the index into kKeys and stateColors. State 0 has
    // no contrast, so contrasts are stored one index lower: "selectcolor 2 255 0 0 15" is state 2,
    // sets stateColors[2][2] to 255 0 0 and stateContrast[1][2] to 15.
    bool colorLine(const FieldLine& line, int state)
    {
        static const char* const kKeys[] = {"orgcolor", "normalcolor", "selectcolor",
                                            "actioncolor"};
        if (!checkCount(line, state == 0 ? 4 : 5,
                        state == 0 ? "a slot 0 to 3 and a colour (red green blue)"
                                   : "a slot 0 to 3, a colour (red green blue) and a contrast")) {
            return false;
        }
        long slot = 0;
        if (!number(line, 1, 0, 3, "a colour slot", slot)) {
            return false;
        }
        // The slot is already known to be 0 to 3, so it can index the table. Repetition is judged
        // for each key and slot, as one key appears once for every slot.
        if (!once(line, colorLines_[state][std::size_t(slot)],
                  inQuotes(kKeys[state]) + " line for slot " + std::to_string(slot))) {
            return false;
        }
        if (!color(line, 2, design_.stateColors[state][std::size_t(slot)])) {
            return false;
        }
        if (state > 0) {
            return byteValue(line, 5, "a contrast",
                             design_.stateContrast[state - 1][std::size_t(slot)]);
        }
        return true;
    }

    // The checks in each branch run from left to right and stop at the first failure: the count
    // first, because the later ones read fields by index, then repetition, then the values.
    bool readLine(const FieldLine& line)
    {
        const std::string_view key = line.fields[0];
        if (key == "bkbmp") {
            return checkCount(line, 1, "the background's file name") &&
                   once(line, bkbmpLine_, "'bkbmp' line") &&
                   fileName(line, 1, "DSC_BG.bmp", "the background");
        }
        if (key == "spbmp") {
            return checkCount(line, 1, "the subpicture's file name") &&
                   once(line, spbmpLine_, "'spbmp' line") &&
                   fileName(line, 1, "DSC_SP.bmp", "the subpicture");
        }
        if (key == "fontsize") {
            return checkCount(line, 1, "a text size") && once(line, fontsizeLine_, "'fontsize' line") &&
                   byteValue(line, 1, "a text size", design_.mainFontSize);
        }
        if (key == "fontcolor") {
            return checkCount(line, 3, "a colour (red green blue)") &&
                   once(line, fontcolorLine_, "'fontcolor' line") &&
                   color(line, 1, design_.mainTextColor);
        }
        if (key == "align") {
            return checkCount(line, 1, "an alignment (1 left, 2 right, 4 centre)") &&
                   once(line, alignLine_, "'align' line") &&
                   byteValue(line, 1, "an alignment", design_.mainTextAlign);
        }
        if (key == "orgcolor") {
            return colorLine(line, 0);
        }
        if (key == "normalcolor") {
            return colorLine(line, 1);
        }
        if (key == "selectcolor") {
            return colorLine(line, 2);
        }
        if (key == "actioncolor") {
            return colorLine(line, 3);
        }
        if (key == "maintext") {
            return checkCount(line, 4, "a rectangle (left right top bottom)") &&
                   once(line, maintextLine_, "'maintext' line") &&
                   rect(line, 1, design_.actionRegions.rects[kButtonMain]);
        }
        if (key == "mainbgplus") {
            return checkCount(line, 6, "a rectangle (left right top bottom) and two file names") &&
                   once(line, mainbgplusLine_, "'mainbgplus' line") &&
                   rect(line, 1, design_.buttonRegions.rects[kButtonMain]) &&
                   fileName(line, 5, "mainplusBG.bmp", "the main button's artwork") &&
                   fileName(line, 6, "mainplusMASK.bmp", "the main button's mask");
        }
        if (key == "autoaction") {
            if (!checkCount(line, 1, "the name of the button to act on")) {
                return false;
            }
            // The button is the one of the latest section line, not necessarily of the line
            // directly above: after "highlight 5 ..." and a 'mainbgplus' line, "autoaction 12"
            // still belongs to button 5.
            if (current_ == kNoButton) {
                return fail(line.number, "'autoaction' belongs to the button of the line before "
                                         "it, and no button's line comes before it");
            }
            if (!once(line, sections_[current_].autoaction,
                      "'autoaction' line for button " + nameOf(current_))) {
                return false;
            }
            return target(line, 1, design_.autoAction[current_]);
        }
        return readSectionLine(line);
    }

    // Handles the keys whose first field is a button name, and refuses whatever key is left.
    bool readSectionLine(const FieldLine& line)
    {
        const std::string_view key = line.fields[0];
        ButtonId id = kNoButton;
        // Does the checks these lines share and sets id by reference. Callers join it with && so
        // that arrays are indexed by id only after it has succeeded; before that, id is kNoButton.
        const auto section = [&](std::size_t count, const char* what, int SectionLines::*seen) {
            if (!checkCount(line, count, what) || !sectionButton(line, id)) {
                return false;
            }
            return once(line, sections_[id].*seen,
                        inQuotes(key) + " line for button " + nameOf(id));
        };
        if (key == "highlight") {
            return section(5, "a button name and a rectangle (left right top bottom)",
                           &SectionLines::highlight) &&
                   rect(line, 2, design_.buttonRegions.rects[id]);
        }
        if (key == "subtext") {
            return section(5, "a button name and a rectangle (left right top bottom)",
                           &SectionLines::subtext) &&
                   rect(line, 2, design_.actionRegions.rects[id]);
        }
        // Size, colour and alignment of a button go into side arrays and not into design_, because
        // finish has to choose between them and the main text's values.
        if (key == "subsize") {
            return section(2, "a button name and a text size", &SectionLines::subsize) &&
                   byteValue(line, 2, "a text size", subsize_[id]);
        }
        if (key == "subcolor") {
            return section(4, "a button name and a colour (red green blue)",
                           &SectionLines::subcolor) &&
                   color(line, 2, subcolor_[id]);
        }
        if (key == "suballign") {
            return section(2, "a button name and an alignment (1 left, 2 right, 4 centre)",
                           &SectionLines::suballign) &&
                   byteValue(line, 2, "an alignment", suballign_[id]);
        }
        // This rectangle goes to sections_ and leaves design_ alone; the design takes its button
        // rectangle from 'highlight', and finish demands that the two agree.
        if (key == "bgplus") {
            if (!section(7, "a button name, a rectangle (left right top bottom) and two file names",
                         &SectionLines::bgplus) ||
                !rect(line, 2, sections_[id].bgplusRect)) {
                return false;
            }
            const std::string stem = buttonNames(id).fileStem;
            return fileName(line, 6, stem + "plusBG.bmp", "the button's artwork") &&
                   fileName(line, 7, stem + "plusMASK.bmp", "the button's mask");
        }
        if (key == "thumbnail") {
            if (!section(6, "a button name, a rectangle (left right top bottom) and a file name",
                         &SectionLines::thumbnail) ||
                !rect(line, 2, design_.thumbnailRegions.rects[id])) {
                return false;
            }
            // The expected name is built from the button's stem: "btn1" gives "btn1thumMASK.bmp".
            const std::string stem = buttonNames(id).fileStem;
            return fileName(line, 6, stem + "thumMASK.bmp", "the thumbnail's mask");
        }
        if (key == "updownlr") {
            if (!section(5, "a button name and four button names (up down left right)",
                         &SectionLines::updownlr)) {
                return false;
            }
            NavLinks& links = design_.navLinks[id];
            // The fields come in the order up, down, left, right, as the key says.
            return target(line, 2, links.up) && target(line, 3, links.down) &&
                   target(line, 4, links.left) && target(line, 5, links.right);
        }
        return fail(line.number, "unknown key " + inQuotes(key));
    }

    // Checks what no single line can show, then fills in the derived parts of the design. The
    // checks come first, so a text that is refused gets no fallbacks.
    bool finish()
    {
        struct Required {
            int seen;
            const char* key;
        };
        const Required required[] = {{bkbmpLine_, "bkbmp"},         {spbmpLine_, "spbmp"},
                                     {fontsizeLine_, "fontsize"},   {fontcolorLine_, "fontcolor"},
                                     {alignLine_, "align"}};
        for (const Required& r : required) {
            // An absent line has no number, so 0 is passed and MenuDescriptionError::text leaves
            // out the "line N" prefix.
            if (r.seen == 0) {
                return fail(0, std::string("the file has no '") + r.key + "' line");
            }
        }
        static const char* const kKeys[] = {"orgcolor", "normalcolor", "selectcolor",
                                            "actioncolor"};
        for (int state = 0; state < 4; ++state) {
            for (int slot = 0; slot < 4; ++slot) {
                // All sixteen pairs of key and slot are needed; a text with "normalcolor" for
                // slots 0 to 2 only fails with slot 3 named.
                if (colorLines_[state][std::size_t(slot)] == 0) {
                    return fail(0, std::string("the file has no '") + kKeys[state] +
                                       "' line for slot " + std::to_string(slot));
                }
            }
        }
        for (ButtonId id = 0; id < kButtonMain; ++id) {
            const SectionLines& s = sections_[id];
            const int first = s.first();
            // A button without any line is simply not on the menu. One line is enough to make it
            // present, and then the required ones must be there too.
            if (first == 0) {
                continue;
            }
            const std::string name = nameOf(id);
            if (s.highlight == 0 || s.bgplus == 0 || s.updownlr == 0) {
                // Names one missing line at a time, in this order, and points to the button's
                // earliest line, since the missing one has no place of its own.
                const char* missing = s.highlight == 0 ? "highlight" : s.bgplus == 0 ? "bgplus"
                                                                                      : "updownlr";
                return fail(first, "button " + name + " has no '" + missing +
                                       "' line; every button needs 'highlight', 'bgplus' and "
                                       "'updownlr'");
            }
            // Safe to compare now, as both lines are known to be present and each rectangle has
            // passed its own check.
            if (!(sections_[id].bgplusRect == design_.buttonRegions.rects[id])) {
                return fail(s.bgplus, "the 'bgplus' rectangle of button " + name +
                                          " differs from its 'highlight' rectangle on line " +
                                          std::to_string(s.highlight));
            }
            const int textLine = s.subsize != 0 ? s.subsize : s.subcolor != 0 ? s.subcolor
                                                                                : s.suballign;
            if (textLine != 0 && s.subtext == 0) {
                return fail(textLine, "button " + name +
                                          " has its own text settings but no 'subtext' area "
                                          "to use them in");
            }
        }
        for (ButtonId id = 0; id < kButtonCount; ++id) {
            // Tested before sections_ is indexed below, because the main button's id is one past
            // the end of that array; the main button takes the main settings directly.
            const bool own = id < kButtonMain;
            // The seen line decides, not the stored value, since 0 is an accepted size and must
            // not be taken for "not given". Doing this after all lines lets 'fontsize' stand below
            // the buttons that fall back on it.
            design_.buttonFontSize[id] =
                own && sections_[id].subsize != 0 ? subsize_[id] : design_.mainFontSize;
            design_.buttonTextColor[id] =
                own && sections_[id].subcolor != 0 ? subcolor_[id] : design_.mainTextColor;
            design_.buttonTextAlign[id] =
                own && sections_[id].suballign != 0 ? suballign_[id] : design_.mainTextAlign;
        }
        // The main button has no section; as in analysis it stands alone.
        if (mainbgplusLine_ != 0) {
            design_.navLinks[kButtonMain] = NavLinks{kButtonMain, kButtonMain, kButtonMain, kButtonMain};
        }
        design_.subpictureColorCount = 4;
        // The subpicture's palette is not a key of its own; it is the four 'orgcolor' values, all
        // of which were confirmed above.
        design_.subpictureColors = design_.stateColors[0];
        return true;
    }

    // Filled while lines are read, so after a failed run it is only partly set;
    // readMenuDescription hands it on only when run succeeded.
    MenuDesign design_{};
    MenuDescriptionError error_;
    // Stays kNoButton until the first section line.
    ButtonId current_ = kNoButton;
    int bkbmpLine_ = 0;
    int spbmpLine_ = 0;
    int fontsizeLine_ = 0;
    int fontcolorLine_ = 0;
    int alignLine_ = 0;
    int maintextLine_ = 0;
    int mainbgplusLine_ = 0;
    // Line numbers by state and slot, in the order orgcolor, normalcolor, selectcolor,
    // actioncolor.
    std::array<std::array<int, 4>, 4> colorLines_{};
    // Has no entry for the main button, so index it only with ids below kButtonMain.
    std::array<SectionLines, kButtonMain> sections_{};
    // In this and the next two arrays, an entry means something only if the matching line number
    // in sections_ is not 0.
    std::array<std::uint8_t, kButtonCount> subsize_{};
    std::array<RgbTriple, kButtonCount> subcolor_{};
    std::array<std::uint8_t, kButtonCount> suballign_{};
};

}  // namespace

std::string MenuDescriptionError::text() const
{
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

// The comparison is exact, so "N" or "01" does not find the button named "n" or "1". Callers must
// test for kNoButton before they use the result as an index.
ButtonId buttonIdOfTextName(std::string_view name)
{
    for (const ButtonNames& button : kButtons) {
        if (name == button.textName) {
            return button.id;
        }
    }
    return kNoButton;
}

// On success the whole design is replaced, frame included, and nothing of its earlier content is
// kept; on failure it is left alone.
bool readMenuDescription(std::string_view text, MenuDesign& design, MenuDescriptionError* error)
{
    Reader reader;
    if (!reader.run(text)) {
        if (error != nullptr) {
            *error = reader.error();
        }
        return false;
    }
    design = reader.design();
    return true;
}

bool readMenuDescriptionFile(const std::filesystem::path& path, MenuDesign& design,
                             MenuDescriptionError* error)
{
    // For problems with the file as a whole, which have no line; returns false so that callers can
    // return its result.
    const auto failWith = [error](std::string message) {
        if (error != nullptr) {
            *error = MenuDescriptionError{0, std::move(message)};
        }
        return false;
    };
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        return failWith("it is a folder, not a menu description");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return failWith("the file cannot be opened");
    }
    std::string text;
    char chunk[16384];
    // A short last chunk sets the fail state but still delivers bytes, which gcount shows; the
    // loop ends when a read brings nothing.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, std::size_t(in.gcount()));
        // Checked while reading, so a huge file is given up after at most one chunk beyond the
        // limit and is never held whole.
        if (text.size() > kMaxMenuDescriptionBytes) {
            return failWith("the file is larger than 1 MiB; a menu description is a few "
                            "kilobytes of text");
        }
    }
    if (in.bad()) {
        return failWith("the file cannot be read");
    }
    MenuDesign read = design;
    if (!readMenuDescription(text, read, error)) {
        return false;
    }
    // The pictures beside the description say the standard; GP1.txt itself does not.
    const std::optional<VideoStandard> standard = standardOfBackground(path.parent_path() / "DSC_BG.bmp");
    // Must stay after the parse, which overwrites the frame. Without a usable picture the frame is
    // the NTSC one.
    read.frame = designFrameOf(standard.value_or(VideoStandard::Ntsc));
    design = read;
    return true;
}

std::optional<VideoStandard> standardOfBackground(const std::filesystem::path& picture)
{
    // The file header (14 bytes) and the first fields of the info header: its size (4), then
    // the width and the height as little-endian 32-bit numbers (a negative height is a picture
    // stored top-down).
    std::ifstream in(picture, std::ios::binary);
    // 26 bytes reach exactly to the end of the height, which takes up bytes 22 to 25; a shorter
    // file fails the read and gives no standard.
    std::array<unsigned char, 26> head{};
    if (!in || !in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size())) ||
        head[0] != 'B' || head[1] != 'M') {
        return std::nullopt;
    }
    // Each byte is widened to unsigned before the shift, so that a high top byte does not overflow
    // an int. The bytes 208, 2, 0, 0 give 208 + 2 * 256 = 720.
    const auto le32 = [&head](std::size_t at) {
        return std::int32_t(std::uint32_t(head[at]) | std::uint32_t(head[at + 1]) << 8 |
                            std::uint32_t(head[at + 2]) << 16 | std::uint32_t(head[at + 3]) << 24);
    };
    const std::int32_t width = le32(18);
    const std::int32_t height = le32(22);
    // The smallest 32-bit number has no positive counterpart, so negating it below would overflow.
    if (height == std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    // Only the size counts, not the row order: a height of -576 is passed on as 576.
    return standardOfSize(width, height < 0 ? -height : height);
}

}  // namespace kestrel
