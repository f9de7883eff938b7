/*
 * Compares two menu design records with their own operator== and, when they differ, goes through
 * the fields to build the failure message. Each compare call appends to one shared stream if its
 * field differs and adds nothing otherwise, so the stream ends up holding just the differences.
 * Overload resolution picks the print function for an entry's type and goes down through nested
 * arrays. A stream that is still empty at the end means operator== saw a difference outside the
 * listed fields, and the message says so.
 */
#include "tests/support/same_record.h"

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

namespace kestrel::testing {

namespace {

void print(std::ostream& os, const Rect16& r)
{
    os << "{top " << r.top << ", left " << r.left << ", bottom " << r.bottom << ", right " << r.right << '}';
}
void print(std::ostream& os, const RgbTriple& c)
{
    os << "{" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << '}';
}
void print(std::ostream& os, const NavLinks& l)
{
    os << "{up " << l.up << ", left " << l.left << ", down " << l.down << ", right " << l.right << '}';
}
// Prints up to the first zero byte, so what follows it in the label does not show.
void print(std::ostream& os, const ButtonLabel& l) { os << '"' << l.data() << '"'; }
// A byte would stream as a character; as an int, 65 prints as 65 and not as A.
void print(std::ostream& os, std::uint8_t v) { os << int(v); }
void print(std::ostream& os, std::uint16_t v) { os << v; }
// Prints nested arrays by calling itself for each inner one, as in "{{1, 2}, {3, 4}}".
template <typename T, std::size_t N>
void print(std::ostream& os, const std::array<T, N>& values)
{
    os << '{';
    for (std::size_t i = 0; i < N; ++i) {
        os << (i == 0 ? "" : ", ");
        print(os, values[i]);
    }
    os << '}';
}

// Appends "name: actual ... expected ..." when the two differ; for arrays, the first entry
// that differs.
template <typename T>
void compare(std::ostream& os, const char* name, const T& actual, const T& expected)
{
    if (actual == expected) {
        return;
    }
    os << "\n  " << name << ": ";
    print(os, actual);
    os << ", expected ";
    print(os, expected);
}
// More specialised than the template above, so arrays come here. An entry of a two-dimensional
// field is a whole row: a difference at stateColors[2][1] is reported as stateColors[2], with all
// of that row printed.
template <typename T, std::size_t N>
void compare(std::ostream& os, const char* name, const std::array<T, N>& actual,
             const std::array<T, N>& expected)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (!(actual[i] == expected[i])) {
            os << "\n  " << name << '[' << i << "]: ";
            print(os, actual[i]);
            os << ", expected ";
            print(os, expected[i]);
            // One entry per field keeps the message short when whole tables differ.
            return;
        }
    }
}

}  // namespace

::testing::AssertionResult sameRecord(const MenuDesign& actual, const MenuDesign& expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream os;
    compare(os, "subpictureColorCount", actual.subpictureColorCount, expected.subpictureColorCount);
    compare(os, "subpictureColors", actual.subpictureColors, expected.subpictureColors);
    compare(os, "stateColors", actual.stateColors, expected.stateColors);
    compare(os, "stateContrast", actual.stateContrast, expected.stateContrast);
    // Pointers to members let the same two calls serve the three region maps, under names such as
    // "buttonRegions.rects".
    const struct {
        const char* name;
        ButtonRegionMap MenuDesign::*map;
    } maps[] = {{"buttonRegions", &MenuDesign::buttonRegions},
                {"thumbnailRegions", &MenuDesign::thumbnailRegions},
                {"actionRegions", &MenuDesign::actionRegions}};
    for (const auto& m : maps) {
        // The temporary string lives until the call ends, so the pointer from c_str() stays valid
        // inside compare.
        compare(os, (std::string(m.name) + ".rects").c_str(), (actual.*m.map).rects, (expected.*m.map).rects);
        compare(os, (std::string(m.name) + ".labels").c_str(), (actual.*m.map).labels, (expected.*m.map).labels);
    }
    compare(os, "navLinks", actual.navLinks, expected.navLinks);
    compare(os, "autoAction", actual.autoAction, expected.autoAction);
    compare(os, "buttonFontSize", actual.buttonFontSize, expected.buttonFontSize);
    compare(os, "buttonTextColor", actual.buttonTextColor, expected.buttonTextColor);
    compare(os, "buttonTextAlign", actual.buttonTextAlign, expected.buttonTextAlign);
    compare(os, "mainFontSize", actual.mainFontSize, expected.mainFontSize);
    compare(os, "mainTextColor", actual.mainTextColor, expected.mainTextColor);
    compare(os, "mainTextAlign", actual.mainTextAlign, expected.mainTextAlign);
    const std::string fields = os.str();
    return ::testing::AssertionFailure()
           << "the records differ in"
           << (fields.empty() ? std::string(" a field this comparison does not list yet") : fields);
}

}  // namespace kestrel::testing
