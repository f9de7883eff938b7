/*
 * Builds the ffprobe call that dumps one subtitle track as JSON, and turns such JSON back into
 * packets with millisecond times and raw bytes. The entries asked for in subtitlePacketsCall and
 * the keys read in readPacketReport belong together: a field dropped from the call is read as
 * absent, not reported as an error. The stream's extra data and the packets' data both pass
 * through hexDumpBytes, which gives up on a dump at the first line that does not fit. A bad packet
 * goes into `unreadable` and the reading goes on with the next.
 */
#include "dvd/subtitle_packets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kestrel::dvd {

namespace {

// A time in seconds as ffprobe writes it ("12.345000"); false for "N/A" or anything else.
bool seconds(const QJsonValue& value, double& out)
{
    // The time must be a JSON string: a bare number becomes an empty string here and counts as no
    // time. `out` is overwritten even on failure.
    bool ok = false;
    out = value.toString().toDouble(&ok);
    return ok && std::isfinite(out) && std::abs(out) < 1e7;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

bool hexDumpBytes(const std::string& dump, std::vector<std::uint8_t>& bytes)
{
    // After a false return `bytes` still holds what was decoded before the bad line, so callers
    // must not use it. An empty dump is true with no bytes.
    bytes.clear();
    std::size_t start = 0;
    while (start < dump.size()) {
        std::size_t end = dump.find('\n', start);
        if (end == std::string::npos) {
            end = dump.size();
        }
        const std::string_view line(dump.data() + start, end - start);
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        // "OOOOOOOO: " then up to 16 bytes as eight groups of four digits, each with a space,
        // padded to 40 characters, then a space and the bytes as text.
        if (line.size() < 10 || line[8] != ':' || line[9] != ' ') {
            return false;
        }
        std::size_t offset = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            const int digit = hexDigit(line[i]);
            if (digit < 0) {
                return false;
            }
            offset = offset * 16 + std::size_t(digit);
        }
        // The offset must equal the count of bytes so far, so a lost, repeated or short line shows
        // at the line after it: "00000010" is 16 and needs exactly 16 bytes before it.
        if (offset != bytes.size()) {
            return false;
        }
        // The digits end where two spaces part them from the text.
        const std::string_view hex = line.substr(10, std::min<std::size_t>(40, line.size() - 10));
        // The first digit of a byte waits in `high`, -1 when none waits: "0072" gives 0x00, then
        // 0x72.
        int high = -1;
        int count = 0;
        for (std::size_t i = 0; i < hex.size(); ++i) {
            const char c = hex[i];
            if (c == ' ') {
                if (high >= 0) {
                    return false;   // half a byte
                }
                if (i + 1 < hex.size() && hex[i + 1] == ' ') {
                    break;
                }
                continue;
            }
            const int digit = hexDigit(c);
            if (digit < 0) {
                return false;
            }
            if (high < 0) {
                high = digit;
            } else {
                bytes.push_back(std::uint8_t(high * 16 + digit));
                high = -1;
                ++count;
            }
        }
        if (high >= 0 || count == 0 || count > 16) {
            return false;
        }
    }
    return true;
}

PacketReport readPacketReport(const std::string& json)
{
    PacketReport report;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return report;
    }
    const QJsonObject root = doc.object();
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    if (streams.isEmpty()) {
        return report;
    }
    report.readable = true;
    // The call selects a single stream, so the first is the track asked for.
    const QJsonObject stream = streams.first().toObject();
    report.codec = stream.value(QStringLiteral("codec_name")).toString().toStdString();
    report.width = std::max(0, stream.value(QStringLiteral("width")).toInt());
    report.height = std::max(0, stream.value(QStringLiteral("height")).toInt());
    std::vector<std::uint8_t> setup;
    if (hexDumpBytes(stream.value(QStringLiteral("extradata")).toString().toStdString(), setup)) {
        report.setup.assign(setup.begin(), setup.end());
    }
    double start = 0;
    // Packet times count from the container's start: with a start of 0.5, a packet at 12.345 lands
    // at 11845 ms. Without a readable start they are kept as they are.
    if (!seconds(root.value(QStringLiteral("format")).toObject().value(QStringLiteral("start_time")), start)) {
        start = 0;
    }
    for (const QJsonValue& value : root.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject packet = value.toObject();
        double at = 0;
        if (!seconds(packet.value(QStringLiteral("pts_time")), at)) {
            // A packet without a time is listed at the time of the last good packet, or at 0
            // before the first.
            const std::int64_t last = report.packets.empty() ? 0 : report.packets.back().ptsMs;
            report.unreadable.push_back(subtitles::SkippedPicture{last, "a packet has no time"});
            continue;
        }
        subtitles::TrackPacket track;
        track.ptsMs = std::llround((at - start) * 1000.0);
        double duration = 0;
        if (seconds(packet.value(QStringLiteral("duration_time")), duration) && duration > 0) {
            track.durationMs = std::llround(duration * 1000.0);
        }
        if (!hexDumpBytes(packet.value(QStringLiteral("data")).toString().toStdString(), track.bytes)) {
            report.unreadable.push_back(subtitles::SkippedPicture{track.ptsMs, "ffprobe's dump of it cannot be read"});
            continue;
        }
        report.packets.push_back(std::move(track));
    }
    return report;
}

ToolCall subtitlePacketsCall(const std::string& absolutePath, int track, const std::string& output,
                             const std::string& log)
{
    ToolCall call;
    call.tool = "ffprobe";
    // "s:N" counts subtitle streams only, from 0. The "file:" prefix keeps a colon in the path
    // from being taken for a protocol.
    call.arguments = {"-v",
                      "error",
                      "-select_streams",
                      "s:" + std::to_string(track),
                      "-show_entries",
                      "format=start_time:stream=codec_name,width,height,extradata:packet=pts_time,duration_time,data",
                      "-show_data",
                      "-print_format",
                      "json",
                      "file:" + absolutePath};
    call.output = output;
    call.log = log;
    return call;
}

}  // namespace kestrel::dvd
