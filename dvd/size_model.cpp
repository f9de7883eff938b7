/*
 * Works out whether a disc fits its medium and at which video rate, and words the results for the
 * user. streamBytes is the model everything rests on: chooseVideoRate solves it for the rate that
 * fills what menus, structures and unconverted titles leave free, then uses it again to predict
 * the disc's size. After the build, titleRate and mediumProblem judge the real sizes. No state is
 * kept between calls.
 */
#include "dvd/size_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kestrel::dvd {

Medium dvd5() { return Medium{kDvd5Bytes, "DVD-5"}; }

std::optional<Medium> parseMedium(std::string_view value, std::string& error)
{
    const std::string given(value);
    if (value == "dvd5") {
        return dvd5();
    }
    if (value == "dvd9") {
        return Medium{kDvd9Bytes, "DVD-9"};
    }
    // Splits the value at the first character that is neither digit nor dot: 4.7GB becomes 4.7 and
    // GB. A sign or a space lands in the suffix, where no unit matches it.
    std::size_t digits = 0;
    while (digits < value.size() && ((value[digits] >= '0' && value[digits] <= '9') || value[digits] == '.')) {
        ++digits;
    }
    const std::string_view number = value.substr(0, digits);
    const std::string_view suffix = value.substr(digits);
    struct Unit {
        const char* name;
        double factor;
    };
    static const Unit kUnits[] = {{"", 1},          {"B", 1},          {"KB", 1e3},
                                  {"MB", 1e6},      {"GB", 1e9},       {"TB", 1e12},
                                  {"KiB", 1024.0},  {"MiB", 1048576.0}, {"GiB", 1073741824.0},
                                  {"TiB", 1099511627776.0}};
    const Unit* unit = nullptr;
    for (const Unit& u : kUnits) {
        if (suffix == u.name) {
            unit = &u;
        }
    }
    const bool oneDot = std::count(number.begin(), number.end(), '.') <= 1;
    const bool someDigit = std::any_of(number.begin(), number.end(), [](char c) { return c != '.'; });
    // These tests guard std::stod, which throws on an empty number or a lone dot and would
    // silently read 1.2.3 as 1.2. The length limit also keeps the number far inside a double's
    // range.
    if (unit == nullptr || number.empty() || !oneDot || !someDigit || number.size() > 20) {
        error = "--medium " + given + ": give dvd5, dvd9 or a size such as 700MB, 4.7GB or 4GiB";
        return std::nullopt;
    }
    const double bytes = std::stod(std::string(number)) * unit->factor;
    // The upper bound also keeps the conversion to an integer below within range; a fraction of a
    // byte is dropped there.
    if (bytes < 1 || bytes > 1e15) {
        error = "--medium " + given + ": a medium of " + given + " cannot hold a disc";
        return std::nullopt;
    }
    return Medium{std::uint64_t(bytes), ""};
}

std::string mediumWords(const Medium& medium)
{
    return medium.name.empty() ? "the " + sizeWords(medium.bytes) + " medium"
                               : medium.name + " (" + sizeWords(medium.bytes) + ")";
}

std::uint64_t streamBytes(double seconds, int videoKbps, int audioKbps)
{
    // One kbit is 125 bytes. One second at 2000 video and 192 audio is (2192 * 1.01 + 70) * 125,
    // about 285,490 bytes. At rate 0 the fixed kMuxKbps share still counts, and a negative length
    // counts as 0.
    return std::uint64_t(std::max(0.0, seconds) * ((videoKbps + audioKbps) * kMuxFactor + kMuxKbps) * 125.0);
}

std::uint64_t menuPageBytes(double soundSeconds)
{
    // The sound's share comes on top of the still page: 120 seconds add 36,000,000 bytes to the
    // 500,000.
    return kMenuPageBytes + std::uint64_t(std::max(0.0, soundSeconds) * kMenuSoundKbps * 125.0);
}

std::uint64_t structureBytes(std::size_t titles, double seconds)
{
    return kStructureBytes + titles * kStructureBytesPerTitle +
           std::uint64_t(std::max(0.0, seconds) * kStructureBytesPerSecond);
}

TitleRate titleRate(std::uint64_t bytes, double seconds, std::string_view muxerLog)
{
    TitleRate rate;
    // 75,000,000 bytes over 60 seconds give 10,000 kbit/s, just under kMuxRateKbps. A title
    // without length gets 0 instead of a division by zero.
    rate.averageKbps = seconds > 0 ? int(std::lround(double(bytes) * 8.0 / 1000.0 / seconds)) : 0;
    const std::string_view late = "buffer underflow";
    for (std::size_t at = muxerLog.find(late); at != std::string_view::npos;
         at = muxerLog.find(late, at + late.size())) {
        ++rate.latePackets;
    }
    return rate;
}

std::string titleRateProblem(const TitleRate& rate, const std::string& what)
{
    if (rate.readable()) {
        return "";
    }
    const std::string limit = "the 10.08 Mbit/s a DVD player reads";
    const std::string late = std::to_string(rate.latePackets) + (rate.latePackets == 1 ? " packet" : " packets");
    // A high average is named first, even when there are late packets too; the other wording is
    // for titles whose average is within the limit.
    return what + (rate.averageKbps > kMuxRateKbps
                       ? " came out at " + rateWords(rate.averageKbps) + " on average, more than " + limit
                       : " needs more than " + limit + " at its hardest moments (" + late +
                             " would come too late)") +
           ": its picture holds more noise or fine detail than the encoder can bring down to a DVD's rate. "
           "Take the noise out first (ffmpeg's hqdn3d filter, for one) and build again";
}

RateChoice chooseVideoRate(const std::vector<TitleNeed>& titles, std::uint64_t menuBytes, const Medium& medium)
{
    RateChoice choice;
    double seconds = 0;
    for (const TitleNeed& title : titles) {
        seconds += title.seconds;
    }
    // Structures are counted for all titles, converted or not; the loop below adds the size of
    // those used as they are.
    choice.fixedBytes = menuBytes + structureBytes(titles.size(), seconds);
    double convertedSeconds = 0;
    double audioBytes = 0;      // of the converted titles, with the stream's own share at rate 0
    double audioSeconds = 0;    // their audio rates times their seconds
    int loudest = 0;            // the most audio of one converted title
    for (const TitleNeed& title : titles) {
        if (!title.converted) {
            choice.fixedBytes += title.asIsBytes;
            continue;
        }
        convertedSeconds += title.seconds;
        // Called with video rate 0 to get the audio and the multiplexing share, which no choice of
        // video rate can reduce.
        audioBytes += double(streamBytes(title.seconds, 0, title.audioKbps));
        audioSeconds += title.seconds * title.audioKbps;
        loudest = std::max(loudest, title.audioKbps);
    }
    const double usable = double(medium.bytes) * (1.0 - kMarginShare);
    const double left = usable - double(choice.fixedBytes);
    // Video bytes per kbit/s of rate: every converted second at 1 kbit/s more.
    const double perKbps = convertedSeconds * kMuxFactor * 125.0;
    // The sum of streams must hold for each title, so the one with the most audio sets the cap for
    // all. Up to 1800 kbit/s of audio, kVideoCapKbps is the lower limit.
    const int cap = std::min(kVideoCapKbps, kStreamsKbps - loudest);
    const auto bytesAt = [&](int kbps) {
        std::uint64_t bytes = choice.fixedBytes;
        for (const TitleNeed& title : titles) {
            if (title.converted) {
                bytes += streamBytes(title.seconds, kbps, title.audioKbps);
            }
        }
        return bytes;
    };
    // Audio is averaged by length: 60 minutes at 192 and 30 at 448 give 277 kbit/s. With nothing
    // converted, a stereo track is assumed, so secondsAtFloor still has a meaning.
    const int audio = convertedSeconds > 0 ? int(std::lround(audioSeconds / convertedSeconds)) : kStereoKbps;
    // Set before the early returns below, so that every outcome carries it.
    choice.secondsAtFloor = left > 0 ? left / double(streamBytes(1.0, kFloorKbps, audio)) : 0;
    if (left <= 0) {
        choice.outcome = RateChoice::Outcome::TooLarge;
        choice.bytes = choice.fixedBytes;
        return choice;
    }
    // Must come before the division by perKbps, which is 0 here.
    if (convertedSeconds <= 0) {
        choice.bytes = choice.fixedBytes;
        return choice;
    }
    // Example: a 1 GB medium, one title of 1000 seconds with 192 kbit/s audio, menus counted as 0.
    // Structures take 1,025,000 bytes, so 968,975,000 of the usable 970,000,000 are left. Audio
    // and overhead take 32,990,000, and each kbit/s of video 126,250, which gives 7413.
    const double needed = (left - audioBytes) / perKbps;
    // The rate is rounded down so that the disc does not outgrow the space. The limit of 1e6 keeps
    // the conversion to int in range when very short titles meet a large medium.
    choice.neededKbps = needed > 0 ? int(std::floor(std::min(needed, 1e6))) : 0;
    if (choice.neededKbps < kFloorKbps) {
        choice.outcome = RateChoice::Outcome::TooLong;
        choice.videoKbps = 0;
        // No rate is chosen, but the size at the floor shows how far the films overshoot.
        choice.bytes = bytesAt(kFloorKbps);
        return choice;
    }
    // Above the cap the rest of the medium stays unused; neededKbps keeps the uncapped figure.
    choice.videoKbps = std::min(choice.neededKbps, cap);
    choice.outcome = choice.videoKbps < kWarnKbps ? RateChoice::Outcome::LowRate : RateChoice::Outcome::Fits;
    choice.bytes = bytesAt(choice.videoKbps);
    return choice;
}

std::string mediumProblem(std::uint64_t discBytes, std::uint64_t imageBytes, const Medium& medium)
{
    // Compared with the whole medium, not the share the plan fills: kMarginShare may be used up by
    // the real disc. An image size of 0 passes by itself.
    for (const auto& [what, bytes] : {std::pair<const char*, std::uint64_t>{"the disc", discBytes},
                                      std::pair<const char*, std::uint64_t>{"the image", imageBytes}}) {
        if (bytes > medium.bytes) {
            return std::string(what) + " came out at " + sizeWords(bytes) + ", more than " + mediumWords(medium) +
                   " holds: give a larger --medium, or fewer or shorter films";
        }
    }
    return "";
}

std::string sizeWords(std::uint64_t bytes)
{
    char buffer[32];
    if (bytes >= 1000000000ULL) {
        std::snprintf(buffer, sizeof buffer, "%.2f GB", double(bytes) / 1e9);
    } else if (bytes >= 1000000ULL) {
        std::snprintf(buffer, sizeof buffer, "%.1f MB", double(bytes) / 1e6);
    } else if (bytes >= 1000ULL) {
        std::snprintf(buffer, sizeof buffer, "%.0f KB", double(bytes) / 1e3);
    } else {
        std::snprintf(buffer, sizeof buffer, "%llu bytes", static_cast<unsigned long long>(bytes));
    }
    return buffer;
}

std::string rateWords(int kbps)
{
    char buffer[32];
    // The unit changes at exactly 1000: 999 gives 999 kbit/s, 1000 gives 1.0 Mbit/s.
    if (kbps >= 1000) {
        std::snprintf(buffer, sizeof buffer, "%.1f Mbit/s", kbps / 1000.0);
    } else {
        std::snprintf(buffer, sizeof buffer, "%d kbit/s", kbps);
    }
    return buffer;
}

std::string lengthWords(double seconds)
{
    // Whole minutes only, cut and not rounded: 7859 seconds are 130 minutes, worded as 2 h 10 min.
    const long minutes = long(seconds / 60.0);
    if (minutes < 1) {
        return "less than a minute";
    }
    if (minutes < 60) {
        return std::to_string(minutes) + " min";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld h %02ld min", minutes / 60, minutes % 60);
    return buffer;
}

}  // namespace kestrel::dvd
