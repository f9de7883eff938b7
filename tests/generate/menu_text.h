#pragma once
// Shared by the generation tests: the menu description's complete example.

#include <string>

#include "analysis/menu_design.h"
#include "tests/support/files.h"

namespace kestrel::testing {

// The record of the example: buttons "1", "2", N and M, the main text area, a thumbnail for
// "2" (before fitting), "1" with its own size and alignment.
MenuDesign exampleMenuDesign();
// Its menu description, as the generator must write it.
extern const char* const kExampleMenuText;

}  // namespace kestrel::testing
