#pragma once
// What a menu's program chain does when its video has played, read from its still times and
// its commands; apart from the reading of the disc, so that chains made by hand can try it.

#include <dvdread/ifo_types.h>

#include "dvdcheck/disc.h"

namespace kestrel::dvdcheck {

// A still kept on the screen until a key (a still time of 255) waits; otherwise the first
// command after the chain that leaves it decides: a link to the chain's own start (its first
// cell, program or the chain `pgcn` itself) repeats it, anything else goes on. Commands that
// only set or compare registers, and links taken only on a condition, come before it.
Page::End pageEnd(const pgc_t& pgc, int pgcn);

// The longest still time of the chain and its cells, in seconds; 255 is a still kept until a key.
int stillSeconds(const pgc_t& pgc);

}  // namespace kestrel::dvdcheck
