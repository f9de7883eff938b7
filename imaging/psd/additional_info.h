#pragma once
// Additional layer information: the tagged blocks at the end of a layer record ('luni' names,
// 'lsct'/'lsdk' group markers, 'iOpa' fill opacity) and the tagged blocks that follow the
// global layer mask information.

#include <string>

#include "imaging/psd/byte_reader.h"
#include "imaging/psd/layer_records.h"

namespace kestrel::psd {

struct TaggedBlock {
    char key[5] = {};
    std::uint64_t offset = 0;   // of the data
    std::uint64_t length = 0;
};

// Reads the next block header; false when no further block starts here (padding tolerated).
bool nextTaggedBlock(ByteReader& in, bool psb, TaggedBlock& block);

// Applies the blocks of one layer record's extra data to the record.
void readLayerBlocks(ByteReader& in, bool psb, LayerRecord& record);

// Text conversions for layer names.
std::string utf8FromUtf16(const std::u16string& text);
std::string utf8FromLegacy(const std::string& bytes);

}  // namespace kestrel::psd
