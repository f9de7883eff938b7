/*
 * Reports what one design file holds, as plain text or as a single JSON object. One importer is
 * opened and shared: its file facts are copied into a FileReport first, then the analysis, with
 * the check when JSON is wanted, fills a MenuDesign from the same importer. Both forms still list
 * the canvas and images of a file that was read but refused by the analysis. The exit status
 * follows the analysis, so findings alone do not change it.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "analysis/analyze.h"
#include "analysis/image_roles.h"
#include "app/cli.h"
#include "app/commands.h"
#include "app/design_json.h"
#include "app/findings_json.h"
#include "check/check_design.h"
#include "imaging/image_importer.h"

namespace kestrel {

namespace {

// The index is the importer's own number, which starts at 1; 0 means not yet set.
struct ImageReport {
    std::uint32_t index = 0;
    ImageInfo info;
};

// What the reader sees in the file, before any analysis.
struct FileReport {
    // True once the file is open and its canvas bounds were obtained; the analysis is not tried
    // without it.
    bool readable = false;
    std::string error;
    Rect16 canvas;
    std::vector<ImageReport> images;
};

// Copies the facts out of the importer, so printing needs no further reads. A file that did not
// open returns early with a reason that is never empty and no images.
FileReport readFileReport(ImageImporter& importer)
{
    FileReport report;
    if (!importer.isOpen()) {
        report.error = importer.errorMessage();
        if (report.error.empty()) {
            report.error = "the file cannot be read";
        }
        return report;
    }
    report.readable = importer.naturalBounds(report.canvas);
    const std::uint32_t count = importer.imageCount();
    // Numbers run from 1 up to and including the count: three images are read as 1, 2 and 3 and
    // land at positions 0, 1 and 2.
    for (std::uint32_t index = 1; index <= count; ++index) {
        ImageReport image;
        image.index = index;
        importer.imageInfo(index, image.info);
        report.images.push_back(std::move(image));
    }
    return report;
}

// Text goes out by length and not as a format string, so a percent sign in a path or image name
// prints as it is.
void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Each component is padded to two uppercase hex digits: red 255, green 128, blue 0 gives
// "#FF8000".
std::string rgbText(const RgbTriple& c)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "#%02X%02X%02X", c.red, c.green, c.blue);
    return digits;
}

std::string rectText(const Rect16& r)
{
    return "left " + std::to_string(r.left) + ", top " + std::to_string(r.top) + ", right " +
           std::to_string(r.right) + ", bottom " + std::to_string(r.bottom);
}

// Reads up to the first zero character, so the label must be terminated within its array.
std::string labelText(const ButtonLabel& label) { return std::string(label.data()); }

// Lists the buttons that listPresentButtons finds in the map; when it finds none, "none" stands on
// the title's own line.
void printRegions(const char* title, const ButtonRegionMap& map)
{
    PresentButtonList present;
    listPresentButtons(map, present);
    print(std::string(title) + ":" + (present.count == 0 ? " none\n" : "\n"));
    for (int i = 0; i < present.count; ++i) {
        std::string line = "    " + labelText(present.labels[i]);
        // Pads to column 10 so the rectangles line up. The four leading spaces leave six
        // characters for the label, and resize would cut a longer one.
        line.resize(10, ' ');
        print(line + rectText(present.rects[i]) + "\n");
    }
}

void printDesign(const MenuDesign& design)
{
    print(std::string("standard: ") + standardName(design.frame.standard) + ", " +
          std::to_string(design.frame.width) + " × " + std::to_string(design.frame.height) +
          "\naspect: " + aspectName(design.frame.aspect) + "\n");
    print("subpicture colours (" + std::to_string(design.subpictureColorCount) + "):");
    // The heading gives the stored count, but no more than four colours are listed whatever that
    // count says.
    for (int i = 0; i < design.subpictureColorCount && i < 4; ++i) {
        print(" " + rgbText(design.subpictureColors[i]));
    }
    print("\nhighlight colours and contrasts:\n");
    const char* const states[] = {"Original", "Normal", "Select", "Active"};
    for (int state = 0; state < 4; ++state) {
        std::string line = std::string("    ") + states[state];
        line.resize(14, ' ');
        for (const RgbTriple& c : design.stateColors[state]) {
            line += rgbText(c) + " ";
        }
        // Original has no contrasts, so the contrast rows are one behind the colour rows: Normal,
        // state 1, reads stateContrast[0] and Active, state 3, reads stateContrast[2].
        if (state > 0) {
            line += " contrast";
            for (std::uint8_t v : design.stateContrast[state - 1]) {
                line += " " + std::to_string(v);
            }
        }
        // The colour loop leaves a space after its last colour, which would otherwise end the
        // Original line.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        print(line + "\n");
    }
    printRegions("buttons", design.buttonRegions);
    printRegions("thumbnails", design.thumbnailRegions);
    printRegions("text areas", design.actionRegions);

    PresentButtonList present;
    listPresentButtons(design.buttonRegions, present);
    print(std::string("navigation (up, left, down, right):") + (present.count == 0 ? " none\n" : "\n"));
    for (int i = 0; i < present.count; ++i) {
        // The list's entries run in parallel: the label is what is printed, while the id is what
        // indexes navLinks and autoAction.
        const ButtonId id = present.ids[i];
        const NavLinks& l = design.navLinks[id];
        std::string line = "    " + labelText(present.labels[i]);
        line.resize(10, ' ');
        line += labelText(buttonLabel(l.up)) + ", " + labelText(buttonLabel(l.left)) + ", " +
                labelText(buttonLabel(l.down)) + ", " + labelText(buttonLabel(l.right));
        if (design.autoAction[id] != kNoButton) {
            line += "; acts by itself";
        }
        print(line + "\n");
    }
}

// Prints the file's facts before looking at the outcome of the analysis, then returns the exit
// status. The design is read only when analysed is true, the reason only when it is false.
int printText(const InspectOptions& options, const FileReport& report, bool analysed,
              const MenuDesign& design, const std::string& reason)
{
    print("file: " + options.designPath + "\n");
    print("canvas: " + std::to_string(rectWidth(report.canvas)) + " × " +
          std::to_string(rectHeight(report.canvas)) + " pixels\n");
    print("images: " + std::to_string(report.images.size()) + "\n");
    for (const ImageReport& image : report.images) {
        std::string line = "  " + std::to_string(image.index);
        // Columns start at 6 for the role and 24 for the name; resize both pads and cuts, so a
        // role has room for 18 characters.
        line.resize(6, ' ');
        line += imageRole(image.index);
        line.resize(24, ' ');
        line += "\"" + image.info.name + "\"";
        // Names are padded but never cut: a longer one pushes the rest of its line to the right.
        // The width counts bytes, so accented letters in UTF-8 take up more of it than they show.
        if (line.size() < 44) {
            line.resize(44, ' ');
        }
        line += "  " + rectText(image.info.bounds) + "; " +
                (image.info.visible ? "visible" : "hidden") + ", opacity " +
                std::to_string(image.info.opacity);
        print(line + "\n");
    }
    if (analysed) {
        printDesign(design);
        return kExitOk;
    }
    // Buffered output is flushed first, so that the reason comes after the listing when both
    // streams go to the same terminal.
    std::fflush(stdout);
    const std::string message = options.designPath + ": " + reason + "\n";
    std::fwrite(message.data(), 1, message.size(), stderr);
    return kExitDesignRefused;
}

QString qText(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

int runInspectCommand(const InspectOptions& options)
{
    FileSpec spec;
    pathToFileSpec(options.designPath, spec);
    ImageImporter importer(spec);   // parsed once, for the report, the analysis and the check
    const FileReport report = readFileReport(importer);

    MenuDesign design;
    // Starts with the reader's error, which stays in place for an unreadable file because both
    // calls below are then skipped.
    std::string reason = report.error;
    // The findings of `kestrel check` come with the analysis (JSON only); where the check
    // cannot finish (an image only it reads), the analysis is shown without them.
    std::vector<Finding> findings;
    const bool checked = report.readable && options.json && analyzeAndCheckDesign(importer, design, findings, &reason);
    // A finished check has already filled the design, so the analysis is not run again. After a
    // failed check it runs alone, and the reason may still hold the check's failure when it
    // succeeds; that is why the reason is used only when analysed is false.
    const bool analysed = checked || (report.readable && analyzeDesign(importer, design, &reason));

    if (!options.json) {
        // In text form an unreadable file prints nothing on stdout, just the one line on stderr.
        if (!report.readable) {
            const std::string message = options.designPath + ": " + reason + "\n";
            std::fwrite(message.data(), 1, message.size(), stderr);
            return kExitDesignRefused;
        }
        return printText(options, report, analysed, design, reason);
    }

    // Every key is inserted on every path, with null for a value that could not be had, so a
    // reader of the JSON can rely on the keys. QJsonObject keeps them sorted, so the order of
    // these calls does not show.
    QJsonObject out;
    out.insert(QStringLiteral("file"), qText(options.designPath));
    out.insert(QStringLiteral("width"),
               report.readable ? QJsonValue(rectWidth(report.canvas)) : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("height"),
               report.readable ? QJsonValue(rectHeight(report.canvas)) : QJsonValue(QJsonValue::Null));
    QJsonArray images;
    for (const ImageReport& image : report.images) {
        images.append(QJsonObject{
            {QStringLiteral("index"), qint64(image.index)},
            {QStringLiteral("role"), QString::fromLatin1(imageRole(image.index))},
            {QStringLiteral("name"), qText(image.info.name)},
            {QStringLiteral("top"), image.info.bounds.top},
            {QStringLiteral("left"), image.info.bounds.left},
            {QStringLiteral("bottom"), image.info.bounds.bottom},
            {QStringLiteral("right"), image.info.bounds.right},
            {QStringLiteral("visible"), image.info.visible},
            {QStringLiteral("opacity"), int(image.info.opacity)},
        });
    }
    out.insert(QStringLiteral("images"), images);
    out.insert(QStringLiteral("design"),
               analysed ? QJsonValue(designToJson(design)) : QJsonValue(QJsonValue::Null));
    // Exactly one of "design" and "error" is null.
    out.insert(QStringLiteral("error"), analysed ? QJsonValue(QJsonValue::Null) : QJsonValue(qText(reason)));
    // What `kestrel check` finds; null when the design is refused or could not be checked.
    out.insert(QStringLiteral("findings"),
               checked ? QJsonValue(findingsToJson(findings)) : QJsonValue(QJsonValue::Null));
    const QByteArray bytes = QJsonDocument(out).toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    // A refusal still writes the whole object to stdout; the status is what tells a script of it.
    return analysed ? kExitOk : kExitDesignRefused;
}

}  // namespace kestrel
