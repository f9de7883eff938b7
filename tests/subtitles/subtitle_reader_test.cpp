/*
 * Feeds whole subtitle files, held as strings, to the reader and compares the cues or the error
 * that come back. Good input goes through format detection and reading, then each cue is flattened
 * to one marked-up string, so that text, line breaks and styles are compared at once. Bad input
 * must give a line number and a message, and leave the track without cues.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "subtitles/subtitle_reader.h"

namespace kestrel::subtitles {
namespace {

// A cue's lines as text, spans joined; italic spans in /slashes/ and bold in *stars*.
std::string shown(const Cue& cue)
{
    // Lines are joined with "|": the spans "Hello ", italic "there" and ",", followed by a second
    // line "<friend>", give "Hello /there/,|<friend>".
    std::string text;
    for (std::size_t i = 0; i < cue.lines.size(); ++i) {
        text += i == 0 ? "" : "|";
        for (const Span& span : cue.lines[i].spans) {
            // Italic is tested first, so a span that is both italic and bold shows only the
            // slashes.
            const std::string mark = span.italic ? "/" : span.bold ? "*" : "";
            text += mark + span.text + mark;
        }
    }
    return text;
}

// The alignment comes last and has a default, so a table entry names it only when the cue is not
// at the bottom centre.
struct Expected {
    std::int64_t startMs;
    std::int64_t endMs;
    std::string text;
    int alignment = kBottomCentre;
};

// The count is asserted before the loop because the loop indexes both lists. A failed assertion
// leaves only this helper, and the calling test goes on with its next case.
void expectCues(const Track& track, const std::vector<Expected>& expected)
{
    ASSERT_EQ(track.cues.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("cue " + std::to_string(i + 1));
        EXPECT_EQ(track.cues[i].startMs, expected[i].startMs);
        EXPECT_EQ(track.cues[i].endMs, expected[i].endMs);
        EXPECT_EQ(shown(track.cues[i]), expected[i].text);
        EXPECT_EQ(track.cues[i].alignment, expected[i].alignment);
    }
}

TEST(SubtitleReader, EachFormatWithItsMarkup)
{
    // The expected cues also state what the reader drops or reorders. Cues come sorted by start
    // time, so the one at 2 s precedes the one at 9 s although the file has them the other way
    // round. Cues without text or duration, notes, comments and drawings are left out. A comma
    // inside ASS text stays, since Text is the last field, and WebVTT times may omit the hours:
    // 00:01.000 is 1000 ms.
    const struct {
        const char* name;
        std::string text;
        SubtitleFormat format;
        std::vector<Expected> cues;
    } cases[] = {
        {"SubRip with tags, entities, a position and CRLF",
         "1\r\n00:00:01,500 --> 00:00:03,000\r\nHello <i>there</i>,\r\n&lt;friend&gt;\r\n\r\n"
         "2\r\n00:00:04,000 --> 00:00:05,250\r\n{\\an8}<b>Up</b> here\r\n\r\n",
         SubtitleFormat::SubRip,
         {{1500, 3000, "Hello /there/,|<friend>"}, {4000, 5250, "*Up* here", 8}}},
        {"SubRip out of order, with an empty cue and a font tag",
         "2\n00:00:09,000 --> 00:00:10,000\n<font color=\"#ff0000\">Later</font>\n\n"
         "1\n00:00:02,000 --> 00:00:03,000\nFirst\n\n3\n00:00:11,000 --> 00:00:12,000\n\n",
         SubtitleFormat::SubRip,
         {{2000, 3000, "First"}, {9000, 10000, "Later"}}},
        {"WebVTT with a header, notes, identifiers, voices and a cue at the top",
         "WEBVTT - a film\n\nNOTE made by hand\nsecond line\n\nintro\n00:01.000 --> 00:02.500\n<v Anna>Hi <i>you</i>\n\n"
         "01:00:00.000 --> 01:00:01.000 line:0 align:center\nAt &amp; the top\n",
         SubtitleFormat::WebVtt,
         {{1000, 2500, "Hi /you/"}, {3600000, 3601000, "At & the top", 8}}},
        {"ASS with styles, overrides, breaks and a drawing",
         "[Script Info]\nPlayResX: 640\nPlayResY: 480\n\n[V4+ Styles]\n"
         "Format: Name, Fontname, Fontsize, Bold, Italic, Alignment\n"
         "Style: Default,Arial,20,0,0,2\nStyle: Sign,Arial,20,-1,0,8\n\n[Events]\n"
         "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
         "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,One, two\\Nthree {\\i1}four{\\i0}\n"
         "Comment: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,not shown\n"
         "Dialogue: 0,0:00:03.00,0:00:04.00,Sign,,0,0,0,,{\\p1}m 0 0 l 10 10{\\p0}Exit\n"
         "Dialogue: 0,0:00:05.00,0:00:05.00,Default,,0,0,0,,no time at all\n",
         SubtitleFormat::Ass,
         {{1000, 2500, "One, two|three /four/"}, {3000, 4000, "*Exit*", 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Detection sees the text alone, with no file name to help it.
        EXPECT_EQ(detectFormat(c.text), c.format);
        Track track;
        ReadError error;
        ASSERT_TRUE(readSubtitles(c.text, track, error)) << error.line << ": " << error.text;
        expectCues(track, c.cues);
    }
}

TEST(SubtitleReader, PositionsAndOtherEncodings)
{
    Track track;
    ReadError error;
    ASSERT_TRUE(readSubtitles("[Script Info]\nPlayResX: 400\nPlayResY: 300\n[Events]\n"
                              "Format: Layer, Start, End, Style, Text\n"
                              "Dialogue: 0,0:00:01.00,0:00:02.00,Default,{\\an7\\pos(100,30)}Here\n",
                              track, error))
        << error.text;
    ASSERT_EQ(track.cues.size(), 1u);
    EXPECT_EQ(track.cues[0].alignment, 7);
    // Positions are fractions of the script's own resolution: 100 / 400 = 0.25 across and 30 / 300
    // = 0.1 down.
    EXPECT_DOUBLE_EQ(*track.cues[0].x, 0.25);
    EXPECT_DOUBLE_EQ(*track.cues[0].y, 0.1);

    // Windows-1252 text (not UTF-8) reads as its letters.
    ASSERT_TRUE(readSubtitles("1\n00:00:01,000 --> 00:00:02,000\nD\xE9j\xE0 vu\n", track, error));
    // The single bytes E9 and E0 become the UTF-8 pairs C3 A9 and C3 A0. The track is reused from
    // above, so finding this cue at index 0 also shows that the earlier one is gone.
    EXPECT_EQ(shown(track.cues[0]), "D\xC3\xA9j\xC3\xA0 vu");
}

TEST(SubtitleReader, WhatIsWrongAndWhere)
{
    const struct {
        const char* name;
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"SubRip without times", "1\nHello\n\n", 1, "\"1\" is not a cue"},
        {"SubRip with a bad time", "1\n00:00:01,000 --> 00:00:0x,000\nHello\n", 2, "are not a cue's times"},
        {"SubRip ending before it starts", "1\n00:00:05,000 --> 00:00:01,000\nHello\n", 2, "the cue ends before it starts"},
        {"SubRip with minutes of 60", "1\n00:60:00,000 --> 01:00:01,000\nHello\n", 2, "are not a cue's times"},
        {"WebVTT with a broken cue", "WEBVTT\n\n00:01.000 -> 00:02.000\nHi\n", 3, "is not a cue"},
        {"ASS Dialogue short of fields", "[Events]\nFormat: Layer, Start, End, Style, Text\nDialogue: 0,0:00:01.00\n", 3,
         "the Dialogue line has 2 of its 5 fields"},
        {"ASS with bad times", "[Events]\nFormat: Layer, Start, End, Style, Text\nDialogue: 0,1.5,2.5,Default,Hi\n", 3,
         "times are not of the form H:MM:SS.CC"},
        {"ASS Format without Text last", "[Events]\nFormat: Start, End, Text, Style\n", 2, "must name Start, End and, last, Text"},
        {"ASS without events", "[Script Info]\nTitle: nothing\n", 0, "no [Events] section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Track track;
        ReadError error;
        EXPECT_FALSE(readSubtitles(c.text, track, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.text.find(c.message), std::string::npos) << error.text;
        // A refused file must not leave behind cues that were read before the error.
        EXPECT_TRUE(track.cues.empty());
    }
}

}  // namespace
}  // namespace kestrel::subtitles
