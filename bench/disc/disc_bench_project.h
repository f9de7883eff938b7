#pragma once
// The disc project the disc window's benchmarks open: 10 copies of the example design as its
// pages and 40 films on their buttons (4 a page), placeholders for the rest, in a scratch
// folder. The films are copies of one short film that ffmpeg makes; without ffmpeg they are
// files that are no films, which the window probes and lists as such.

#include <string>

namespace kestrel::bench {

inline constexpr int kPages = 10;
inline constexpr int kFilms = 40;

// The project's file, made at the first call (the folder goes when the program ends).
const std::string& discBenchProject();

}  // namespace kestrel::bench
