#pragma once
// Runs the parsers of `kestrel dvd`'s outside input over arbitrary bytes and checks their
// promises: the option values and their times, ffprobe's report and ffmpeg's progress lines,
// an asset folder's GP1.txt with its background picture, and OUTDIR's record of written files.
// The fuzz targets call these on every input; the tests replay the kept inputs through them.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel {

// The first byte chooses the option ("t" --title, "x" --text, "c" --chapters, "m" --medium,
// "a" --menu-audio, "p" --play-all, "s" --subtitles, "f" FILE@TIME, anything else a time); the rest is its value. "accepted" or "refused". Aborts when an
// accepted time does not come back from its written form, or a value is accepted without
// what it must hold.
std::string exerciseDiscOptions(const std::uint8_t* data, std::size_t size);

// The bytes as ffprobe's JSON report (of a film, and of a subtitle track's packets) and as
// ffmpeg's progress output fed in pieces. "read: A sound, S subtitle (F forced), C chapter
// marks". Aborts when the progress read in pieces differs from the progress read whole, when
// the chapter marks are not sorted and once each from the start, when a track's language is no
// two-letter code, or when packets are read from a report that is not one.
std::string exerciseToolReports(const std::uint8_t* data, std::size_t size);

// The first two bytes give the length of GP1.txt's text, which follows; when the top bit of the
// first is set, two more bytes give the length of the format record (KestrelFormat.txt), which
// follows them; the rest is DSC_BG.bmp, which is also the subpicture DSC_SP.bmp, and from which
// every other picture GP1.txt names (the buttons' artwork and masks, the thumbnails' masks) is
// cut at its rectangle. All are written into a scratch folder that is read as a page, through
// the reader kestrel dvd and the disc window use, and the page's slots, menu frame and state
// pictures are made from what it read. "read N pictures, W x H" (with ", K pixels of no slot
// colour" when the subpicture has some) or "refused: FILE: <reason>". Aborts when a refusal
// names no file or reason, when an accepted record's frame does not come back from its written
// form, or when the frame, slots or state pictures are not of the page's size.
std::string exerciseAssetFolder(const std::uint8_t* data, std::size_t size);

// The bytes as OUTDIR's record, in a scratch OUTDIR that holds a file of Kestrel's (whose
// true record line is added), a file of the user's, a link to a file outside and a linked
// folder, a VIDEO_TS with a file of the user's in it, a file of the user's where AUDIO_TS goes
// and an image of the user's outside; what is in the way of a build, what may be replaced and
// the stale files removed. "removed N; in the way F; replaceable: VIDEO_TS yes|no, image
// yes|no". Aborts when anything outside OUTDIR, the user's files or a link's target is touched,
// when a disc folder or image that holds what Kestrel did not write counts as replaceable, when
// a file of the user's, a link or a file behind a linked folder is not in the way (or Kestrel's
// own file is), or when an entry does not read back as written.
std::string exerciseOutputRecord(const std::uint8_t* data, std::size_t size);

// The bytes as a subtitle file (SubRip, WebVTT or ASS, as its text says). "cues N" or
// "refused: line L: reason". Aborts when a refusal has no reason, when an accepted track's cues
// are out of order, end before they start or hold no text, or when the cues made one at a
// time overlap.
std::string exerciseSubtitles(const std::uint8_t* data, std::size_t size);

// The bytes up to the first NUL as a DVD subtitle track's setup ("size:", "palette:"), the
// rest as its subpicture units one after another (each as long as its first two bytes say; a
// unit that says more is the last), a second apart. "pictures N, skipped M". Aborts when a
// picture is out of order, overlaps the next, ends before it starts, lies outside the canvas
// or has the wrong number of pixels, or when brought into a 4:3 and a letterbox frame it lies
// outside the frame or holds other colours than the four.
std::string exerciseDvdSubpictures(const std::uint8_t* data, std::size_t size);

// The bytes as a Blu-ray .sup stream, and again as one packet of segments (as Matroska holds
// them); "pictures N, skipped M" of the stream. Aborts as exerciseDvdSubpictures does.
std::string exercisePgsSubtitles(const std::uint8_t* data, std::size_t size);

}  // namespace kestrel
