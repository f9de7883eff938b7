/*
 * Reads ffprobe's JSON about a media file into facts and decides whether it already has the form
 * the disc needs. probeMedia runs the command from probeCall, hands its standard output to
 * readMediaFacts, and lets notAFilmBecause turn down pictures and files without video.
 * readMediaFacts walks the streams once, filling the facts and passing each mismatch with the disc
 * to `note`, which keeps just the first. An empty reason at the end is what makes dvdReady true,
 * so a new check has to call `note`, and its place in the order decides which reason is reported.
 */
#include "dvd/title_media.h"

#include "dvd/languages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kestrel::dvd {

namespace {

// "30000/1001" -> 29.97; 0 when it is not a fraction of positive numbers.
double rateValue(const QString& text)
{
    // A text without a slash is divided by 1, so "25" gives 25. Parts that are not numbers read as
    // 0, so "0/0" and "N/A" both end as 0.
    const QStringList parts = text.split(QLatin1Char('/'));
    const double num = parts.value(0).toDouble();
    const double den = parts.size() > 1 ? parts.value(1).toDouble() : 1.0;
    return num > 0 && den > 0 ? num / den : 0.0;
}

std::string tagOf(const QJsonObject& stream, const char* name)
{
    // A missing "tags" object or a missing tag gives an empty string, since each Qt lookup falls
    // back to an empty value.
    return stream.value(QStringLiteral("tags")).toObject().value(QLatin1String(name)).toString().toStdString();
}

SubtitleTrack::Kind subtitleKind(const QString& codec)
{
    static const char* const kText[] = {"subrip", "srt", "ass", "ssa", "mov_text", "webvtt", "text"};
    for (const char* name : kText) {
        if (codec == QLatin1String(name)) {
            return SubtitleTrack::Kind::Text;
        }
    }
    if (codec == QLatin1String("dvd_subtitle")) {
        return SubtitleTrack::Kind::Dvd;
    }
    if (codec == QLatin1String("hdmv_pgs_subtitle")) {
        return SubtitleTrack::Kind::Bluray;
    }
    return SubtitleTrack::Kind::Other;
}

std::optional<VideoStandard> standardOfRate(double rate)
{
    // The tolerance takes in rates written a little differently: 2997/100 is 29.97, within 0.0001
    // of 30000/1001. A rate such as 15 is near none of the values and gives no standard.
    const auto near = [rate](double value) { return std::abs(rate - value) < 0.01; };
    if (near(25) || near(50)) {
        return VideoStandard::Pal;
    }
    if (near(24000.0 / 1001) || near(24) || near(30000.0 / 1001) || near(30) || near(60000.0 / 1001) ||
        near(60)) {
        return VideoStandard::Ntsc;
    }
    return std::nullopt;
}

}  // namespace

MediaFacts readMediaFacts(const std::string& ffprobeJson, const DesignFrame& disc)
{
    MediaFacts facts;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(ffprobeJson), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        facts.notReadyBecause = "ffprobe's report could not be read";
        return facts;
    }
    const QJsonObject format = doc.object().value(QStringLiteral("format")).toObject();
    const QJsonArray streams = doc.object().value(QStringLiteral("streams")).toArray();
    // Only the "format" object decides this; a report without streams is still readable and is
    // turned down later for having no video.
    facts.readable = !format.isEmpty();
    facts.duration = format.value(QStringLiteral("duration")).toString().toDouble();
    facts.bytes = format.value(QStringLiteral("size")).toString().toULongLong();

    int videos = 0;
    int audios = 0;
    bool navigation = false;
    std::string reason;
    // Keeps the first reason and drops later ones, so the stream checks win over the checks on the
    // whole file after the loop.
    const auto note = [&reason](const std::string& why) {
        if (reason.empty()) {
            reason = why;
        }
    };
    const QString formatName = format.value(QStringLiteral("format_name")).toString();
    // ffprobe reads single pictures through its image formats ("png_pipe", "image2", ...).
    facts.picture = formatName == QLatin1String("image2") || formatName.endsWith(QLatin1String("_pipe"));
    for (const QJsonValue& value : streams) {
        const QJsonObject s = value.toObject();
        const QString type = s.value(QStringLiteral("codec_type")).toString();
        const QString codec = s.value(QStringLiteral("codec_name")).toString();
        const bool coverPicture =
            s.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt() != 0;
        // Must come before the plain video case: a cover is not counted in `videos`, so a sound
        // file with cover art ends with hasVideo false.
        if (type == QLatin1String("video") && coverPicture) {
            note("its picture is a cover, not video");
        } else if (type == QLatin1String("video")) {
            ++videos;
            const int width = s.value(QStringLiteral("width")).toInt();
            const int height = s.value(QStringLiteral("height")).toInt();
            // The first video stream alone describes the film. The checks below this block run for
            // every video stream, and a second one also fails the count after the loop.
            if (videos == 1) {
                // A single frame is a picture, whatever holds it (a GIF, an animated PNG or WebP,
                // a film container): ffprobe counts the frames, or gives the stream's length.
                const double frames = s.contains(QStringLiteral("nb_frames"))
                                          ? s.value(QStringLiteral("nb_frames")).toString().toDouble()
                                          : s.value(QStringLiteral("duration")).toString().toDouble() *
                                                rateValue(s.value(QStringLiteral("r_frame_rate")).toString());
                // The room up to 1.5 allows for rounding when the count comes from length times
                // rate: 0.04 s at 25 frames per second is 1. A count of 0 means unknown and does
                // not make it a picture.
                if (frames > 0 && frames < 1.5) {
                    facts.picture = true;
                }
                facts.rate = s.value(QStringLiteral("r_frame_rate")).toString().toStdString();
                facts.rateStandard = standardOfRate(rateValue(s.value(QStringLiteral("r_frame_rate")).toString()));
                // ffprobe writes this ratio with a colon, which becomes a slash so that rateValue
                // can read it. A missing or unknown ratio gives 0 and is then taken as square
                // pixels.
                double sar = rateValue(s.value(QStringLiteral("sample_aspect_ratio")).toString().replace(
                    QLatin1Char(':'), QLatin1Char('/')));
                if (sar <= 0) {
                    sar = 1;
                }
                const double dar = height > 0 ? width * sar / height : 0;
                // The limit is halfway between 4:3 and 16:9, about 1.556. A 720 x 576 frame with
                // pixels of 64:45 is shown at 1.778 and is wide; with 16:15 it is 1.333 and is
                // not.
                facts.wide = dar > (4.0 / 3 + 16.0 / 9) / 2;
                facts.width = std::max(0, width);
                facts.height = std::max(0, height);
                // 0 stands for an unknown shape, also when the height is missing or the ratio is
                // out of range.
                facts.aspect = std::isfinite(dar) && dar > 0 && dar < 100 ? dar : 0;
            }
            if (codec != QLatin1String("mpeg2video")) {
                note("its video is " + codec.toStdString() + ", not MPEG-2");
            }
            if (width != disc.width || height != disc.height) {
                note("its picture is " + std::to_string(width) + " x " + std::to_string(height) + ", not " +
                     std::to_string(disc.width) + " x " + std::to_string(disc.height));
            }
            const bool pal = disc.standard == VideoStandard::Pal;
            const char* const discRate = pal ? "25/1" : "30000/1001";
            // Compared as text and against the disc's one rate, which is stricter than
            // rateStandard: a film at 24/1 counts as NTSC there, yet is not ready for an NTSC
            // disc.
            if (s.value(QStringLiteral("r_frame_rate")).toString() != QLatin1String(discRate)) {
                note("its frame rate is " + s.value(QStringLiteral("r_frame_rate")).toString().toStdString() +
                     ", not " + standardName(disc.standard) + "'s " + discRate);
            }
            const QString shown = s.value(QStringLiteral("display_aspect_ratio")).toString();
            if (shown != QLatin1String("4:3") && shown != QLatin1String("16:9")) {
                note("it is shown at " + shown.toStdString() + ", not 4:3 or 16:9");
            }
        } else if (type == QLatin1String("audio")) {
            AudioTrack track;
            // Counts audio streams only, so it is not the stream's index in the file. Subtitle
            // tracks are numbered the same way among themselves.
            track.index = audios;
            track.codec = codec.toStdString();
            // A stream that gives no channel count is taken as mono. The channel count is a JSON
            // number, while the sample and bit rates are strings and need the extra conversion.
            track.channels = std::max(1, s.value(QStringLiteral("channels")).toInt());
            track.sampleRate = s.value(QStringLiteral("sample_rate")).toString().toInt();
            track.bitRate = s.value(QStringLiteral("bit_rate")).toString().toInt();
            track.language = dvdLanguage(tagOf(s, "language"));
            facts.audio.push_back(track);
            ++audios;
            if (codec != QLatin1String("ac3") && codec != QLatin1String("mp2")) {
                note("its audio is " + codec.toStdString() + ", not AC-3 or MPEG audio");
            }
            if (s.value(QStringLiteral("sample_rate")).toString() != QLatin1String("48000")) {
                note("its audio is not sampled at 48 kHz");
            }
        } else if (type == QLatin1String("subtitle")) {
            SubtitleTrack track;
            track.index = int(facts.subtitles.size());
            track.codec = codec.toStdString();
            track.kind = subtitleKind(codec);
            track.language = dvdLanguage(tagOf(s, "language"));
            track.forced =
                s.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("forced")).toInt() != 0;
            facts.subtitles.push_back(track);
            // Any subtitle track keeps the file from being ready, whatever its kind.
            note("it has subtitles to carry");
        } else if (type == QLatin1String("data") && codec == QLatin1String("dvd_nav_packet")) {
            // Only remembered here, because the packets' stream may stand anywhere in the list;
            // its absence can be noted only after the loop.
            navigation = true;
        }
    }
    for (const QJsonValue& value : doc.object().value(QStringLiteral("chapters")).toArray()) {
        const double start = value.toObject().value(QStringLiteral("start_time")).toString().toDouble();
        if (start >= 0 && start < 1e7) {
            facts.chapterMarksMs.push_back(std::int64_t(std::llround(start * 1000.0)));
        }
    }
    // Sorted first because std::unique drops only equal neighbours. Chapters at 1.0001 and 1.0004
    // s both round to 1000 ms and leave one mark.
    std::sort(facts.chapterMarksMs.begin(), facts.chapterMarksMs.end());
    facts.chapterMarksMs.erase(std::unique(facts.chapterMarksMs.begin(), facts.chapterMarksMs.end()),
                               facts.chapterMarksMs.end());
    facts.hasVideo = videos > 0;
    facts.hasAudio = audios > 0;
    // The format name can be a list such as "mov,mp4,m4a". Whole names are compared, so "mpegts"
    // does not pass for "mpeg".
    if (!formatName.split(QLatin1Char(',')).contains(QLatin1String("mpeg"))) {
        note("it is not an MPEG program stream");
    }
    if (videos != 1) {
        note("it has " + std::to_string(videos) + " video streams");
    }
    if (audios != 1) {
        note("it has " + std::to_string(audios) + " audio streams");
    }
    if (!navigation) {
        note("it has no DVD navigation packets");
    }
    facts.dvdReady = reason.empty();
    facts.notReadyBecause = reason;
    return facts;
}

ToolCall probeCall(const std::string& absolutePath)
{
    ToolCall call;
    call.tool = "ffprobe";
    // The three -show options yield the "format", "streams" and "chapters" keys that
    // readMediaFacts looks up.
    call.arguments = {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", "-show_chapters",
                      "file:" + absolutePath};
    call.what = "reading " + absolutePath;
    return call;
}

std::string notAFilmBecause(const MediaFacts& facts)
{
    // Asked before hasVideo because a picture usually has a video stream too and would pass that
    // test. An empty result means it is a film.
    if (facts.picture) {
        return "it is a picture, not a film";
    }
    if (!facts.hasVideo) {
        return "it has no video (a film needs a picture; for sound alone make it a film with a still picture)";
    }
    return {};
}

ProbeResult probeMedia(const std::string& absolutePath, const DesignFrame& disc, const RunWatch& watch)
{
    ProbeResult result;
    const RunResult run = ToolRunner({}).run(probeCall(absolutePath), watch);
    result.status = run.status;
    // A stopped run returns its status with no error text, as it says nothing about the file.
    if (run.stopped()) {
        return result;
    }
    if (!run.done()) {
        // ffprobe's own last lines, on one line.
        std::string lines;
        std::istringstream in(lastLinesOf(run.messages, 4));
        for (std::string line; std::getline(in, line);) {
            // Leading spaces are cut, so "  a" and "b" become "a; b". For a blank line the start
            // is the line's size, because substr throws when given npos.
            const std::size_t start = line.find_first_not_of(' ');
            lines += (lines.empty() ? "" : "; ") + line.substr(start == std::string::npos ? line.size() : start);
        }
        // The missing tool is recognised by the wording of the runner's failure text, so the two
        // must change together.
        result.error = run.failure.find("is not installed") != std::string::npos
                           ? "ffprobe is not installed (Debian package ffmpeg)"
                           : lines.empty() ? std::string("ffprobe cannot read it") : "ffprobe cannot read it: " + lines;
        return result;
    }
    result.facts = readMediaFacts(run.standardOutput, disc);
    if (!result.facts.readable) {
        // ffprobe itself succeeded, so the status has to be set to Failed here, as it is below for
        // a picture or a file without video. The facts stay filled in both cases.
        result.status = RunResult::Status::Failed;
        result.error = "ffprobe finds no film in it";
        return result;
    }
    const std::string notAFilm = notAFilmBecause(result.facts);
    if (!notAFilm.empty()) {
        result.status = RunResult::Status::Failed;
        result.error = notAFilm;
    }
    return result;
}

}  // namespace kestrel::dvd
