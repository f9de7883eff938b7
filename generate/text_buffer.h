#pragma once
// A growable text buffer for lines and file names, and the three buffers that give a colour,
// a rectangle and navigation links their form in the menu description.

#include <cstdint>
#include <memory>

#include "analysis/menu_design.h"
#include "imaging/geometry.h"

namespace kestrel {

// Owns one heap block holding the characters and a terminating NUL; an empty buffer holds the
// NUL alone. Every change reallocates the block to exactly the new length plus one. There is
// no limit on the length beyond memory (the length is a size_t, not a 16-bit count).
class TextBuffer {
public:
    TextBuffer();
    explicit TextBuffer(const char* text);
    explicit TextBuffer(std::int32_t value);
    virtual ~TextBuffer();
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    TextBuffer& assign(const char* text);
    TextBuffer& assign(char c);
    TextBuffer& assign(std::int32_t value);
    TextBuffer& append(const char* text);
    TextBuffer& append(char c);
    TextBuffer& append(std::int32_t value);

    // The NUL-terminated contents, valid until the next change.
    const char* text() const { return block_.get(); }
    std::size_t length() const;

private:
    void replaceBlock(std::size_t keep, const char* tail, std::size_t tailLength);
    std::unique_ptr<char[]> block_;
};

// "R G B", each 0 .. 255 in decimal.
class ColorText : public TextBuffer {
public:
    explicit ColorText(const RgbTriple& color);
};

// "left right top bottom", signed decimal.
class RectText : public TextBuffer {
public:
    explicit RectText(const Rect16& rect);
};

// "up down left right", each a button's text name (buttonNames(id).textName).
class NavLinksText : public TextBuffer {
public:
    explicit NavLinksText(const NavLinks& links);
};

}  // namespace kestrel
