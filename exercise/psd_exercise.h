#pragma once
// Opens bytes as a document and decodes every image and mask of it, as the importer would
// when drawing them all. Returns the first error ("" when everything decoded).

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel::psd {

std::string exercisePsd(const std::uint8_t* data, std::size_t size);

}  // namespace kestrel::psd
