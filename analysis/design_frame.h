#pragma once
// The frame of a menu design and of every picture made from one: 720 x 480 pixels (NTSC) or
// 720 x 576 pixels (PAL), shown 4:3 or 16:9. The work buffer, the scanners, the check, the
// generated pictures and the preview all take their size from the design's frame.

#include <optional>

namespace kestrel {

enum class VideoStandard { Ntsc, Pal };
enum class DisplayAspect { Standard4x3, Wide16x9 };

struct FrameRate {
    int numerator = 30000;
    int denominator = 1001;

    friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

struct DesignFrame {
    VideoStandard standard = VideoStandard::Ntsc;
    int width = 720;
    int height = 480;
    FrameRate rate;                                   // frames per second, as a fraction
    DisplayAspect aspect = DisplayAspect::Standard4x3;

    friend bool operator==(const DesignFrame&, const DesignFrame&) = default;
};

// The NTSC frame's size. Parts that only ever work with NTSC pictures use these; everything
// that follows a design uses its DesignFrame.
inline constexpr int kDesignWidth = 720;
inline constexpr int kDesignHeight = 480;

// The tallest frame of any standard: the buffers a check reads hold at least the design's frame.
inline constexpr int kPalDesignHeight = 576;

// The frame of a standard, 4:3 unless told otherwise.
inline constexpr DesignFrame designFrameOf(VideoStandard standard,
                                           DisplayAspect aspect = DisplayAspect::Standard4x3)
{
    if (standard == VideoStandard::Pal) {
        return DesignFrame{VideoStandard::Pal, 720, kPalDesignHeight, FrameRate{25, 1}, aspect};
    }
    return DesignFrame{VideoStandard::Ntsc, kDesignWidth, kDesignHeight, FrameRate{30000, 1001}, aspect};
}

// The standard whose frame is width x height; none for every other size.
inline constexpr std::optional<VideoStandard> standardOfSize(int width, int height)
{
    if (width == 720 && height == kDesignHeight) {
        return VideoStandard::Ntsc;
    }
    if (width == 720 && height == kPalDesignHeight) {
        return VideoStandard::Pal;
    }
    return std::nullopt;
}

// The aspect a document's pixel aspect ratio stands for: wider than 1.1 is an anamorphic
// 16:9 picture (about 1.21 NTSC, 1.46 PAL); 4:3 pixels are about 0.91 (NTSC) and 1.09 (PAL).
// No ratio, or one that is not a positive finite number, is 4:3.
DisplayAspect aspectOfPixelRatio(std::optional<double> ratio);

// "NTSC" / "PAL", "4:3" / "16:9", for reports.
const char* standardName(VideoStandard standard);
const char* aspectName(DisplayAspect aspect);

}  // namespace kestrel
