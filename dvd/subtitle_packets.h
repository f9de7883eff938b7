#pragma once
// A film's picture subtitle track as ffprobe reports it: the stream's codec, frame and setup
// (its codec's extra data: a DVD track's "size:" and "palette:" lines), and every packet with
// its time and bytes (ffprobe's hex dump of them). subtitles/dvd_subpicture.h and
// subtitles/pgs.h decode the packets.

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/tool_runner.h"
#include "subtitles/picture_track.h"

namespace kestrel::dvd {

struct PacketReport {
    bool readable = false;
    std::string codec;            // "dvd_subtitle", "hdmv_pgs_subtitle"
    int width = 0;                // the stream's frame; 0 when ffprobe does not say
    int height = 0;
    std::string setup;            // the codec's extra data as bytes
    std::vector<subtitles::TrackPacket> packets;   // times from the film's start
    std::vector<subtitles::SkippedPicture> unreadable;   // packets without a time or with a broken dump
};

// ffprobe's JSON of -show_entries format=start_time:stream=codec_name,width,height,extradata:
// packet=pts_time,duration_time,data -show_data.
PacketReport readPacketReport(const std::string& json);

// The bytes of ffprobe's hex dump ("00000000: 0072 0054 ...  .r.T"): false when a line is not
// one of a dump, or its offset is not where the bytes before it end.
bool hexDumpBytes(const std::string& dump, std::vector<std::uint8_t>& bytes);

// ffprobe's call for the film's subtitle track `track` (0:s:N): the report above on standard
// output, into `output` (kit-relative), its messages into `log`.
ToolCall subtitlePacketsCall(const std::string& absolutePath, int track, const std::string& output,
                             const std::string& log);

}  // namespace kestrel::dvd
