/*
 * Checks one design and reports the findings as text or as one JSON object. A single importer
 * serves the analysis first and then the text report, which asks it for layer names. Results go to
 * stdout; when the design is refused, the reason goes to stderr in both modes. The exit status
 * follows the worst finding, or is kExitDesignRefused when the check could not be made.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>

#include "analysis/image_roles.h"
#include "app/cli.h"
#include "app/commands.h"
#include "app/findings_json.h"
#include "check/check_design.h"
#include "imaging/image_importer.h"

namespace kestrel {

namespace {

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

QString qText(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

std::string countsText(int errors, int warnings, int notes)
{
    auto part = [](int n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    return part(errors, "error") + ", " + part(warnings, "warning") + ", " + part(notes, "note");
}

// The empty list is answered first, so worstSeverity is asked only about a list that holds
// something. Notes alone leave the status at kExitOk.
int exitStatusFor(const std::vector<Finding>& findings)
{
    if (findings.empty()) {
        return kExitOk;
    }
    switch (worstSeverity(findings)) {
    case Severity::Error: return kExitCheckErrors;
    case Severity::Warning: return kExitCheckWarnings;
    case Severity::Note: break;
    }
    return kExitOk;
}

void printText(const CheckOptions& options, ImageImporter& design, const std::vector<Finding>& findings)
{
    // Indexed by the severity's numeric value, so Severity must stay within 0 to 2.
    int counts[3] = {0, 0, 0};
    for (const Finding& f : findings) {
        ++counts[int(f.severity)];
    }
    if (findings.empty()) {
        print(options.designPath + ": no findings\n");
        return;
    }
    print(options.designPath + ": " +
          countsText(counts[int(Severity::Error)], counts[int(Severity::Warning)],
                     counts[int(Severity::Note)]) +
          "\n");
    const std::vector<std::string> names = layerNamesOf(design);
    std::uint32_t image = 0;
    for (const Finding& f : findings) {
        // A heading is printed when the image number changes, so findings need to arrive grouped
        // by image. Findings for image 0 at the head of the list get no heading.
        if (f.image != image) {
            image = f.image;
            std::string heading = "\nimage " + std::to_string(image) + ", " + imageRole(image);
            // Image numbers count from 1 and names from 0: image 3 takes names[2].
            if (image >= 2 && image <= names.size()) {
                heading += " (layer \"" + names[image - 1] + "\")";
            }
            print(heading + ":\n");
        }
        std::string line = std::string("  ") + severityName(f.severity) + ":";
        // Pads the label so that messages line up: two spaces, a seven-letter name and the colon
        // make 10, which leaves one space.
        line.resize(11, ' ');
        line += f.message;
        if (f.hasRect) {
            line += " [" + boundsText(f.rect) + "]";
        }
        print(line + "\n");
    }
}

}  // namespace

int runCheckCommand(const CheckOptions& options)
{
    FileSpec spec;
    pathToFileSpec(options.designPath, spec);
    ImageImporter importer(spec);   // parsed once, for the check and the layer names
    MenuDesign design;
    std::vector<Finding> findings;
    std::string reason;
    const bool checked = analyzeAndCheckDesign(importer, design, findings, &reason);

    if (options.json) {
        QJsonObject out;
        out.insert(QStringLiteral("file"), qText(options.designPath));
        // Null says that the check could not be made, which a reader can tell from a list without
        // findings.
        out.insert(QStringLiteral("findings"),
                   checked ? QJsonValue(findingsToJson(findings)) : QJsonValue(QJsonValue::Null));
        out.insert(QStringLiteral("error"), checked ? QJsonValue(QJsonValue::Null) : QJsonValue(qText(reason)));
        const QByteArray bytes = QJsonDocument(out).toJson(QJsonDocument::Indented);
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    } else if (checked) {
        printText(options, importer, findings);
    }
    if (!checked) {
        std::fflush(stdout);
        const std::string message = options.designPath + ": " + reason + "\n";
        std::fwrite(message.data(), 1, message.size(), stderr);
        return kExitDesignRefused;
    }
    return exitStatusFor(findings);
}

}  // namespace kestrel
