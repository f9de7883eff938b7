/*
 * Builds short texts by replacing a heap block on every change. All assign and append overloads
 * end in replaceBlock, with numbers first turned into decimal digits. The colour, rectangle and
 * link classes fill themselves in their constructors by chained appends, starting from the empty
 * block of the default constructor.
 */
#include "generate/text_buffer.h"

#include <cstdio>
#include <cstring>

namespace kestrel {

namespace {

// "%d" of a 32-bit value through a scratch area of 32 characters.
struct DecimalText {
    explicit DecimalText(std::int32_t value) { std::snprintf(digits, sizeof digits, "%d", int(value)); }
    char digits[32];
};

}  // namespace

TextBuffer::TextBuffer() : block_(new char[1]{'\0'}) {}

// Delegating first gives block_ a valid empty string, which replaceBlock reads from even when it
// keeps nothing.
TextBuffer::TextBuffer(const char* text) : TextBuffer() { assign(text); }

TextBuffer::TextBuffer(std::int32_t value) : TextBuffer() { assign(value); }

TextBuffer::~TextBuffer() = default;

std::size_t TextBuffer::length() const { return std::strlen(block_.get()); }

// The old block is released only after both copies, so tail may point into it, as in
// b.append(b.text()). keep must not exceed the current length.
void TextBuffer::replaceBlock(std::size_t keep, const char* tail, std::size_t tailLength)
{
    // Exact fit: the kept characters, the tail and the NUL.
    std::unique_ptr<char[]> block(new char[keep + tailLength + 1]);
    std::memcpy(block.get(), block_.get(), keep);
    std::memcpy(block.get() + keep, tail, tailLength);
    block[keep + tailLength] = '\0';
    block_ = std::move(block);
}

TextBuffer& TextBuffer::assign(const char* text)
{
    // Null empties the buffer here, whereas append leaves the contents alone.
    if (text == nullptr) {
        text = "";
    }
    replaceBlock(0, text, std::strlen(text));
    return *this;
}

TextBuffer& TextBuffer::assign(char c)
{
    replaceBlock(0, &c, 1);
    return *this;
}

TextBuffer& TextBuffer::assign(std::int32_t value)
{
    const DecimalText decimal(value);
    return assign(decimal.digits);
}

TextBuffer& TextBuffer::append(const char* text)
{
    if (text == nullptr) {
        return *this;
    }
    replaceBlock(length(), text, std::strlen(text));
    return *this;
}

TextBuffer& TextBuffer::append(char c)
{
    replaceBlock(length(), &c, 1);
    return *this;
}

TextBuffer& TextBuffer::append(std::int32_t value)
{
    const DecimalText decimal(value);
    return append(decimal.digits);
}

ColorText::ColorText(const RgbTriple& color)
{
    // The std::int32_t selects the decimal overload: a red of 65 is written as "65", not as the
    // character with that code.
    append(std::int32_t{color.red}).append(' ');
    append(std::int32_t{color.green}).append(' ');
    append(std::int32_t{color.blue});
}

// Both horizontal edges come before the vertical ones: left 10, top 20, right 110, bottom 80 gives
// "10 110 20 80".
RectText::RectText(const Rect16& rect)
{
    append(std::int32_t{rect.left}).append(' ');
    append(std::int32_t{rect.right}).append(' ');
    append(std::int32_t{rect.top}).append(' ');
    append(std::int32_t{rect.bottom});
}

NavLinksText::NavLinksText(const NavLinks& links)
{
    // This order is the field order of the text, so changing it would swap links for whoever reads
    // the line.
    const ButtonId order[4] = {links.up, links.down, links.left, links.right};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            append(' ');
        }
        append(buttonNames(order[i]).textName);
    }
}

}  // namespace kestrel
