#include "dvd/title_media.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sstream>

namespace kestrel::dvd {

namespace {

const char* const kSilence = "anullsrc=channel_layout=stereo:sample_rate=48000";

std::string seconds(double value)
{
    std::ostringstream out;
    out.precision(3);
    out << std::fixed << value;
    return out.str();
}

std::vector<std::string> ffmpegStart()
{
    return {"-nostdin", "-hide_banner", "-y"};
}

// The end of every DVD video call: ffmpeg's NTSC DVD target, a 4:3 picture.
void appendTarget(std::vector<std::string>& a, const std::string& output)
{
    for (const char* word : {"-target", "ntsc-dvd", "-aspect", "4:3"}) {
        a.push_back(word);
    }
    a.push_back(output);
}

}  // namespace

MediaFacts readMediaFacts(const std::string& ffprobeJson)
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
    facts.readable = !format.isEmpty();
    facts.duration = format.value(QStringLiteral("duration")).toString().toDouble();

    int videos = 0;
    int audios = 0;
    bool navigation = false;
    std::string reason;
    const auto note = [&reason](const std::string& why) {
        if (reason.empty()) {
            reason = why;
        }
    };
    for (const QJsonValue& value : streams) {
        const QJsonObject s = value.toObject();
        const QString type = s.value(QStringLiteral("codec_type")).toString();
        const QString codec = s.value(QStringLiteral("codec_name")).toString();
        if (type == QLatin1String("video")) {
            ++videos;
            if (codec != QLatin1String("mpeg2video")) {
                note("its video is " + codec.toStdString() + ", not MPEG-2");
            }
            if (s.value(QStringLiteral("width")).toInt() != 720 || s.value(QStringLiteral("height")).toInt() != 480) {
                note("its picture is " + std::to_string(s.value(QStringLiteral("width")).toInt()) + " x " +
                     std::to_string(s.value(QStringLiteral("height")).toInt()) + ", not 720 x 480");
            }
            if (s.value(QStringLiteral("r_frame_rate")).toString() != QLatin1String("30000/1001")) {
                note("its frame rate is " + s.value(QStringLiteral("r_frame_rate")).toString().toStdString() +
                     ", not NTSC's 30000/1001");
            }
            if (s.value(QStringLiteral("display_aspect_ratio")).toString() != QLatin1String("4:3")) {
                note("it is shown at " + s.value(QStringLiteral("display_aspect_ratio")).toString().toStdString() +
                     ", not 4:3");
            }
        } else if (type == QLatin1String("audio")) {
            ++audios;
            if (codec != QLatin1String("ac3") && codec != QLatin1String("mp2")) {
                note("its audio is " + codec.toStdString() + ", not AC-3 or MPEG audio");
            }
            if (s.value(QStringLiteral("sample_rate")).toString() != QLatin1String("48000")) {
                note("its audio is not sampled at 48 kHz");
            }
        } else if (type == QLatin1String("data") && codec == QLatin1String("dvd_nav_packet")) {
            navigation = true;
        }
    }
    facts.hasVideo = videos > 0;
    facts.hasAudio = audios > 0;
    const QString formatName = format.value(QStringLiteral("format_name")).toString();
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

bool probeMedia(const std::string& absolutePath, MediaFacts& facts, std::string& error)
{
    const QString program = QString::fromStdString(findTool("ffprobe"));
    if (program.isEmpty()) {
        error = "ffprobe is not installed (Debian package ffmpeg)";
        return false;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                          QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                          QString::fromStdString(ffmpegInput(absolutePath))});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) {
        error = "ffprobe could not be started: " + process.errorString().toStdString();
        return false;
    }
    process.waitForFinished(-1);
    const QByteArray out = process.readAllStandardOutput();
    const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        while (lines.size() > 4) {
            lines.removeFirst();
        }
        error = lines.isEmpty() ? std::string("ffprobe cannot read it")
                                : "ffprobe cannot read it: " + lines.join(QStringLiteral("; ")).toStdString();
        return false;
    }
    facts = readMediaFacts(out.toStdString());
    if (!facts.readable || !facts.hasVideo) {
        error = "ffprobe finds no video in it";
        return false;
    }
    return true;
}

std::string ffmpegInput(const std::string& absolutePath) { return "file:" + absolutePath; }

ToolCall convertTitleCall(const std::string& absolutePath, bool hasAudio, const std::string& output,
                          const std::string& log)
{
    ToolCall call;
    call.tool = "ffmpeg";
    call.log = log;
    std::vector<std::string>& a = call.arguments;
    a = ffmpegStart();
    a.insert(a.end(), {"-i", ffmpegInput(absolutePath)});
    if (!hasAudio) {
        a.insert(a.end(), {"-f", "lavfi", "-i", kSilence});
    }
    a.insert(a.end(), {"-map", "0:v:0", "-map", hasAudio ? "0:a:0" : "1:a:0"});
    if (!hasAudio) {
        a.push_back("-shortest");
    }
    // Square pixels, fitted into a 640 x 480 (4:3) box with black bars, then stored as DVD's
    // 720 x 480 with its 8:9 pixels.
    a.insert(a.end(), {"-vf",
                       "scale=trunc(iw*sar/2)*2:ih,setsar=1,"
                       "scale=640:480:force_original_aspect_ratio=decrease,"
                       "pad=640:480:(ow-iw)/2:(oh-ih)/2,scale=720:480,setsar=8/9",
                       "-ac", "2"});
    appendTarget(a, output);
    call.advice = "Check that the file plays; Kestrel converts it with ffmpeg's NTSC DVD target.";
    return call;
}

ToolCall stillVideoCall(const std::string& picture, double secondsLong, const std::string& output,
                        const std::string& log)
{
    ToolCall call;
    call.tool = "ffmpeg";
    call.log = log;
    std::vector<std::string>& a = call.arguments;
    a = ffmpegStart();
    a.insert(a.end(), {"-loop", "1", "-framerate", "30000/1001", "-i", picture, "-f", "lavfi", "-i",
                       kSilence, "-t", seconds(secondsLong)});
    appendTarget(a, output);
    return call;
}

ToolCall frameGrabCall(const std::string& video, double at, const std::string& output,
                       const std::string& log)
{
    ToolCall call;
    call.tool = "ffmpeg";
    call.log = log;
    std::vector<std::string>& a = call.arguments;
    a = ffmpegStart();
    a.insert(a.end(), {"-ss", seconds(at), "-i", video, "-frames:v", "1", "-update", "1", "-vf",
                       "scale=720:480", output});
    return call;
}

}  // namespace kestrel::dvd
