#pragma once
// Where the counts and lengths sit in a document written by the test writer (8-bit, layers in
// the layer section, PSD or PSB), so that tests can damage them one at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::testing {

struct PsdField {
    std::string name;       // "layer 3 'Button areas': channel 0 length"
    std::size_t offset = 0;
    int width = 4;          // bytes: 1, 2, 4 or 8, big-endian
    bool isLength = true;   // a byte count, which can point past the end of the file
    int layer = -1;         // the record it belongs to (0 = bottom), -1 for the header and sections
};

struct PsdChannelSpan {
    int layer = 0;
    int id = 0;
    std::size_t lengthOffset = 0;   // where the channel's length is recorded
    std::size_t dataOffset = 0;     // compression word, then the data
    std::uint64_t length = 0;
};

struct PsdLayout {
    bool psb = false;
    int width = 0;
    int height = 0;
    std::vector<PsdField> fields;
    std::vector<PsdChannelSpan> channels;
    std::size_t layerSectionLengthOffset = 0;
    std::size_t layerInfoLengthOffset = 0;

    const PsdChannelSpan& channel(int layer, int id) const;
};

// Walks the document; throws std::runtime_error when it is not laid out as the writer lays
// documents out.
PsdLayout describePsd(const std::vector<std::uint8_t>& file);

// The largest value the field can hold.
std::uint64_t fieldMaximum(const PsdField& field);
// The value that makes the field's bytes reach one byte past the end of the file.
std::uint64_t pastTheEnd(const PsdField& field, std::size_t fileSize);
// A copy of the file with the field set to `value`.
std::vector<std::uint8_t> withField(std::vector<std::uint8_t> file, const PsdField& field,
                                    std::uint64_t value);

// A copy of the file with one channel's bytes (compression word included) replaced, and the
// lengths that enclose it (channel, layer information, layer section) adjusted.
std::vector<std::uint8_t> withChannelData(const std::vector<std::uint8_t>& file,
                                          const PsdLayout& layout, int layer, int id,
                                          std::vector<std::uint8_t> data);

}  // namespace kestrel::testing
