/*
 * Cuts a text into numbered lines of fields in a single pass, as views and not copies, so the
 * caller's text must outlive the lines it gets back.
 */
#include "generate/field_lines.h"

namespace kestrel {

std::string hexByte(unsigned char c)
{
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[c >> 4] + kDigits[c & 15];
}

bool splitFieldLines(std::string_view text, const char* what, std::vector<FieldLine>& lines,
                     MenuDescriptionError& error)
{
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // Blank lines are counted too, so that later messages give the line's place in the whole
        // text.
        ++number;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view row = text.substr(start, end - start);
        // After a last line without a line feed this is one past the size, which ends the loop.
        start = end + 1;
        if (!row.empty() && row.back() == '\r') {
            row.remove_suffix(1);
        }
        FieldLine line;
        line.number = number;
        std::size_t i = 0;
        while (i < row.size()) {
            if (row[i] == ' ' || row[i] == '\t') {
                ++i;
                continue;
            }
            const std::size_t fieldStart = i;
            while (i < row.size() && row[i] != ' ' && row[i] != '\t') {
                // Without the cast, bytes from 0x80 up could be negative and would index kDigits
                // out of range in hexByte.
                const unsigned char c = static_cast<unsigned char>(row[i]);
                if (c < 0x20 || c >= 0x7F) {
                    error.line = number;
                    error.message = "the line holds the byte " + hexByte(c) + ", which is not plain text; " + what +
                                    " is ASCII text";
                    return false;
                }
                ++i;
            }
            line.fields.push_back(row.substr(fieldStart, i - fieldStart));
        }
        if (!line.fields.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return true;
}

}  // namespace kestrel
