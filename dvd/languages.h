#pragma once
// The languages a DVD names its sound and subtitle streams by: two-letter codes (ISO 639-1),
// from what a film's tags say (three-letter ISO 639-2 codes, bibliographic or terminological,
// two-letter codes, or tags such as "en-US").

#include <string>
#include <string_view>

namespace kestrel::dvd {

// The two-letter code of a file's language tag; "" for none, "und" and the like, or a tag
// Kestrel does not know (the stream is then of undetermined language).
std::string dvdLanguage(std::string_view tag);

// Whether `code` is a two-letter language code.
bool knownLanguage(std::string_view code);

}  // namespace kestrel::dvd
