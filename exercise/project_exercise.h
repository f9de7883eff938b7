#pragma once
// Runs the disc project's reader (project/disc_project.h) over arbitrary bytes and checks its
// promises. The fuzz target calls it on every input; the tests replay the kept inputs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel {

// The bytes as a project file's text (its files not looked for). "opened" or "refused: <the
// first problem>". Aborts when a problem has no message or a line beyond the text, or when a
// project that opens does not come back the same from its own written form.
std::string exerciseProject(const std::uint8_t* data, std::size_t size);

}  // namespace kestrel
