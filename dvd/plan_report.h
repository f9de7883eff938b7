#pragma once
// The disc's plan in words and as JSON: the line said before the long work starts, the listing
// of --plan, and the size a finished disc takes of its medium.

#include <cstdint>
#include <string>

#include "dvd/disc_plan.h"

namespace kestrel::dvd {

// "4 titles, 2 h 10 min: video 4.1 Mbit/s, audio 192 kbit/s; about 4.41 GB of 4.70 GB (94 %)".
std::string planLine(const DiscPlan& plan);

// The plan line, then each title with its file, length, rates and size, and the menus.
std::string planListing(const DiscPlan& plan);

// The plan as one JSON object (compact, ending in a line break).
std::string planJson(const DiscPlan& plan);

// "4.38 GB of 4.70 GB (93 %)".
std::string sizeOnMedium(std::uint64_t bytes, const Medium& medium);

}  // namespace kestrel::dvd
