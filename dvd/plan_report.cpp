/*
 * Turns a finished DiscPlan into text for people and into JSON for programs, without changing the
 * plan or working out rates of its own. The one-line summary is also the head of the full listing,
 * and both take their wording of sizes, rates and lengths from the size model. The JSON gives raw
 * numbers instead, with null where a page has no sound file or a title is a placeholder.
 */
#include "dvd/plan_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cmath>

#include "dvd/film_options.h"

namespace kestrel::dvd {

namespace {

int percentOf(std::uint64_t bytes, std::uint64_t of)
{
    // A medium of 0 bytes gives 0 instead of a division by zero. Rounds to the nearest whole: 4.41
    // GB of 4.70 GB is 93.8, shown as 94. The result may exceed 100 when the disc is too large.
    return of == 0 ? 0 : int(std::lround(100.0 * double(bytes) / double(of)));
}

std::string titleLine(const DiscTitle& title)
{
    std::string line = "title " + std::to_string(title.number) +
                       (title.intro ? std::string(" (the opening film): ")
                                    : " (page " + std::to_string(title.page) + ", button " + buttonName(title.button) +
                                          "): ");
    if (title.placeholder) {
        line += "placeholder";
    } else {
        line += title.file;
    }
    // formatTime is given whole milliseconds, so the seconds are scaled and rounded first: 61.5 s
    // becomes 61500.
    line += ", " + formatTime(std::int64_t(std::lround(title.seconds() * 1000.0)));
    // A file used as it is has no rates from the plan to show. Rates and size are also left out
    // while they are still 0, so the line stays short for a plan without figures.
    if (title.asIs) {
        line += ", as it is";
    } else if (title.videoKbps > 0) {
        line += ", video " + rateWords(title.videoKbps) + ", audio " + rateWords(title.audioKbps);
    }
    if (title.plannedBytes > 0) {
        line += ", about " + sizeWords(title.plannedBytes);
    }
    return line;
}

}  // namespace

std::string sizeOnMedium(std::uint64_t bytes, const Medium& medium)
{
    return sizeWords(bytes) + " of " + sizeWords(medium.bytes) + " (" + std::to_string(percentOf(bytes, medium.bytes)) +
           " %)";
}

std::string planLine(const DiscPlan& plan)
{
    const SizePlan& size = plan.size;
    std::string line = std::to_string(plan.titles.size()) + (plan.titles.size() == 1 ? " title, " : " titles, ") +
                       lengthWords(size.seconds) + ": ";
    // Leaves before any rate is read: without a planned size the rates hold no result worth
    // printing.
    if (!size.planned) {
        return line + "not planned (the films were not read)";
    }
    if (size.rates.videoKbps > 0) {
        // Here 0 means that no converted title has been seen yet, so the first one sets the lower
        // bound. Audio of 192 and 384 gives "192 kbit/s to 384 kbit/s"; equal rates are printed
        // once.
        int least = 0;
        int most = 0;
        for (const DiscTitle& title : plan.titles) {
            if (!title.asIs) {
                least = least == 0 ? title.audioKbps : std::min(least, title.audioKbps);
                most = std::max(most, title.audioKbps);
            }
        }
        line += "video " + rateWords(size.rates.videoKbps) + ", audio " +
                (least == most ? rateWords(most) : rateWords(least) + " to " + rateWords(most)) + "; ";
    } else {
        line += "every film as it is; ";
    }
    return line + "about " + sizeOnMedium(size.rates.bytes, size.medium);
}

std::string planListing(const DiscPlan& plan)
{
    std::string text = planLine(plan) + "\n";
    std::uint64_t asIs = 0;
    for (const DiscTitle& title : plan.titles) {
        text += "  " + titleLine(title) + "\n";
        // Sums the files used as they are, because fixedBytes counts them together with the menus
        // and the disc's structures. They already have lines of their own above.
        asIs += title.asIs ? title.plannedBytes : 0;
    }
    std::string sounds;
    for (const DiscPage& page : plan.pages) {
        if (!page.sound.file.empty()) {
            // The first page with sound opens the parenthesis and later ones follow after a
            // semicolon. The closing one is added below only when something was opened.
            sounds += std::string(sounds.empty() ? " (" : "; ") + "page " + std::to_string(page.number) + " with " +
                      formatTime(std::int64_t(std::lround(page.sound.seconds * 1000.0))) + " of sound, repeated";
        }
    }
    if (!sounds.empty()) {
        sounds += ")";
    }
    // What is left after the subtraction is the menus and the disc's own files. Both numbers are
    // unsigned, so asIs must not exceed fixedBytes, or the result wraps round to a huge size.
    return text + "  menus: " + std::to_string(plan.pages.size()) + (plan.pages.size() == 1 ? " page" : " pages") +
           sounds + ", with the disc's own files about " + sizeWords(plan.size.rates.fixedBytes - asIs) + "\n";
}

std::string planJson(const DiscPlan& plan)
{
    const SizePlan& size = plan.size;
    QJsonObject root;
    // Byte counts go into the JSON as double, which holds whole numbers exactly up to 2^53, far
    // more than a disc's size.
    root.insert(QStringLiteral("medium"), QJsonObject{{QStringLiteral("name"), QString::fromStdString(size.medium.name)},
                                                      {QStringLiteral("bytes"), double(size.medium.bytes)}});
    root.insert(QStringLiteral("planned"), size.planned);
    // LowRate counts as fitting, since it is only a warning about quality. The test of planned is
    // needed because a RateChoice starts out as Fits before anything has been worked out.
    root.insert(QStringLiteral("fits"), size.planned && (size.rates.outcome == RateChoice::Outcome::Fits ||
                                                         size.rates.outcome == RateChoice::Outcome::LowRate));
    root.insert(QStringLiteral("videoKbps"), size.rates.videoKbps);
    root.insert(QStringLiteral("neededKbps"), size.rates.neededKbps);
    root.insert(QStringLiteral("bytes"), double(size.rates.bytes));
    root.insert(QStringLiteral("percent"), percentOf(size.rates.bytes, size.medium.bytes));
    root.insert(QStringLiteral("seconds"), size.seconds);
    root.insert(QStringLiteral("secondsAtFloor"), std::round(size.rates.secondsAtFloor));
    root.insert(QStringLiteral("pages"), int(plan.pages.size()));
    QJsonArray menus;
    for (const DiscPage& page : plan.pages) {
        // The size is worked out from the length of the sound alone, so a page with 0 seconds is
        // given the size of a silent menu.
        menus.append(QJsonObject{{QStringLiteral("page"), page.number},
                                 {QStringLiteral("sound"), page.sound.file.empty()
                                                               ? QJsonValue()
                                                               : QJsonValue(QString::fromStdString(page.sound.file))},
                                 {QStringLiteral("seconds"), page.sound.seconds},
                                 {QStringLiteral("bytes"), double(menuPageBytes(page.sound.seconds))}});
    }
    root.insert(QStringLiteral("menus"), menus);
    QJsonArray titles;
    for (const DiscTitle& title : plan.titles) {
        // The audio rate of a file used as it is is written as 0, whatever the title holds,
        // because the plan does not encode that audio.
        titles.append(QJsonObject{
            {QStringLiteral("number"), title.number},
            {QStringLiteral("intro"), title.intro},
            {QStringLiteral("page"), title.page},
            {QStringLiteral("button"), QString::fromStdString(buttonName(title.button))},
            {QStringLiteral("file"), title.placeholder ? QJsonValue() : QJsonValue(QString::fromStdString(title.file))},
            {QStringLiteral("seconds"), title.seconds()},
            {QStringLiteral("asIs"), title.asIs},
            {QStringLiteral("videoKbps"), title.videoKbps},
            {QStringLiteral("audioKbps"), title.asIs ? 0 : title.audioKbps},
            {QStringLiteral("bytes"), double(title.plannedBytes)},
        });
    }
    root.insert(QStringLiteral("titles"), titles);
    return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

}  // namespace kestrel::dvd
