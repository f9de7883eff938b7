/*
 * Tables of option values are run through the parsers of title, text, menu audio and play-all
 * options. Each row gets a fresh request and error string, so no result carries over from the row
 * before. Accepted rows compare the parsed fields, while refused rows look for a piece of the
 * error message. Buttons are numbered from 1 in an option but from 0 in ButtonId, so the expected
 * button is one less than the number typed.
 */
#include <gtest/gtest.h>

#include <string>

#include "dvd/dvd_request.h"

namespace kestrel::dvd {
namespace {

TEST(DvdOptions, TitleValues)
{
    struct Good {
        const char* value;
        int page;
        ButtonId button;
        const char* file;
    };
    // The rows reach both ends of the button range: 1 gives 0 and 34 gives 33.
    const Good good[] = {
        {"1:2=movie.mp4", 1, 1, "movie.mp4"},
        {"12:34=a:b=c.mpg", 12, 33, "a:b=c.mpg"},       // the file keeps its ':' and '='
        {"2:1=-starts with a dash.mpg", 2, 0, "-starts with a dash.mpg"},
        {"1:10=/abs/it's \"quoted\".vob", 1, 9, "/abs/it's \"quoted\".vob"},
    };
    for (const Good& g : good) {
        // All rows share the same assertions, so the trace is what tells which value failed.
        SCOPED_TRACE(g.value);
        TitleRequest t;
        std::string error;
        // A refusal ends the whole test here, since the fields compared below mean something only
        // after a successful parse.
        ASSERT_TRUE(parseTitleOption(g.value, t, error)) << error;
        EXPECT_EQ(t.page, g.page);
        EXPECT_EQ(t.button, g.button);
        EXPECT_EQ(t.file, g.file);
    }
    struct Bad {
        const char* value;
        const char* message;
    };
    // One row of a kind spells out the whole message and the others only a fragment, as the check
    // is a substring search. In "1=2:x" the '=' comes before the ':', so no PAGE:BUTTON precedes
    // it.
    const Bad bad[] = {
        {"movie.mp4", "'movie.mp4' is not of the form PAGE:BUTTON=FILE"},
        {"1=2:x", "is not of the form"},
        {"0:1=x", "'0' in '0:1=x' is not a page number"},
        {"a:1=x", "'a' in 'a:1=x' is not a page number"},
        {":1=x", "is not a page number"},
        {"1:n=x", "'n' in '1:n=x' is not a numbered button (1 to 34): only they play titles"},
        {"1:35=x", "is not a numbered button"},
        {"1:2=", "'1:2=' names no file after the '='"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.value);
        TitleRequest t;
        std::string error;
        EXPECT_FALSE(parseTitleOption(b.value, t, error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

TEST(DvdOptions, TextValues)
{
    struct Good {
        const char* value;
        int page;
        ButtonId key;
        std::string text;
    };
    // Only the first '=' splits, so "Next =>" keeps its own. Empty text is accepted, unlike an
    // empty file name in a title option.
    const Good good[] = {
        {"1:main=Summer 2024", 1, kButtonMain, "Summer 2024"},
        {"3:n=Next =>", 3, kButtonNext, "Next =>"},
        {"1:p=", 1, kButtonPrev, ""},
        {"2:7=Caf\xC3\xA9 \xC2\xB7 \xC3\x9C", 2, 6, "Caf\xE9 \xB7 \xDC"},   // UTF-8 in, Latin-1 out
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.value);
        TextRequest t;
        std::string error;
        ASSERT_TRUE(parseTextOption(g.value, t, error)) << error;
        EXPECT_EQ(t.page, g.page);
        EXPECT_EQ(t.key, g.key);
        EXPECT_EQ(t.text, g.text);
    }
    // One character over the limit of 255, so the row fails on length alone.
    const std::string tooLong = "1:main=" + std::string(256, 'x');
    struct Bad {
        std::string value;
        const char* message;
    };
    // The arrow is valid UTF-8 but has no Latin-1 form, and "\there" is a tab followed by "here".
    const Bad bad[] = {
        {"1:m=Menu", "'m' in '1:m=Menu' is not a text area: use main, a numbered button, n or p"},
        {"1:37=Menu", "is not a text area"},
        {"1:main=Arrow \xE2\x86\x92", "holds '\xE2\x86\x92', which Kestrel's text drawing cannot draw"},
        {"1:main=tab\there", "cannot draw"},
        {"1:main=\xFF", "cannot draw"},   // not UTF-8
        {tooLong, "is 256 characters long; at most 255 can be drawn"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.value);
        TextRequest t;
        std::string error;
        EXPECT_FALSE(parseTextOption(b.value, t, error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

TEST(DvdOptions, MenuAudioAndPlayAllValues)
{
    const struct Sound {
        const char* value;
        bool good;
        int page;
        // The expected file when good is true, otherwise a fragment of the error.
        const char* fileOrMessage;
    } sounds[] = {
        {"1=music.flac", true, 1, "music.flac"},
        {"all=/music/a=b.ogg", true, 0, "/music/a=b.ogg"},   // the first '=' ends the page
        {"12=x", true, 12, "x"},
        {"0=music.flac", false, 0, "'0' in '0=music.flac' is not a page number (1, 2, ...) or all"},
        {"one=music.flac", false, 0, "is not a page number"},
        {"1=", false, 0, "'1=' is not of the form PAGE=FILE"},
        {"music.flac", false, 0, "is not of the form PAGE=FILE"},
        {"99999=music.flac", false, 0, "is not a page number"},
    };
    for (const Sound& c : sounds) {
        SCOPED_TRACE(c.value);
        MenuAudioRequest request;
        std::string error;
        EXPECT_EQ(parseMenuAudioOption(c.value, request, error), c.good) << error;
        if (c.good) {
            EXPECT_EQ(request.page, c.page);
            EXPECT_EQ(request.file, c.fileOrMessage);
        } else {
            EXPECT_NE(error.find(c.fileOrMessage), std::string::npos) << error;
        }
    }
    const struct PlayAll {
        const char* value;
        int page;              // 0: refused
        ButtonId button;
    } playAll[] = {
        {"1:4", 1, 3}, {"2:34", 2, 33}, {"1:n", 0, kNoButton}, {"1:main", 0, kNoButton},
        {"1", 0, kNoButton}, {"0:1", 0, kNoButton}, {":1", 0, kNoButton}, {"1:35", 0, kNoButton},
    };
    for (const PlayAll& c : playAll) {
        SCOPED_TRACE(c.value);
        PlayAllRequest request;
        std::string error;
        // The page column doubles as the expected result: above 0 the value must parse.
        EXPECT_EQ(parsePlayAllOption(c.value, request, error), c.page > 0) << error;
        if (c.page > 0) {
            EXPECT_EQ(request.page, c.page);
            EXPECT_EQ(request.button, c.button);
        } else {
            // Every refusal here gives the same message, whether the page, the button or the ':'
            // is at fault, so the table needs no message column.
            EXPECT_NE(error.find("is not of the form PAGE:BUTTON"), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace kestrel::dvd
