#pragma once
// Designs for the check's tests: a menu fixture on which the check finds nothing, and a way to
// run the whole check on a fixture.

#include <string>
#include <tuple>
#include <vector>

#include "analysis/menu_design.h"
#include "check/finding.h"
#include "tests/support/menu_fixture.h"

namespace kestrel::testing {

// menuFixture() moved inside the title-safe area, with areas on whole line pairs and a colour
// chart: the check finds nothing in it. Buttons "1" (rows 150-191, columns 80-300), "2" (rows
// 250-291), N and M; a thumbnail for "2"; text areas for "1" and M.
MenuFixture cleanMenu();

// Paints rows top .. bottom-1 and columns left .. right-1 of a full-canvas layer.
void paint(PsdLayer& layer, const ColorArea& area);

struct CheckRun {
    bool accepted = false;
    std::string reason;
    MenuDesign design;
    std::vector<Finding> findings;
};
// Writes the fixture into a temporary file and runs analysis and the check on it.
CheckRun runCheck(const MenuFixture& fixture);

// What identifies a finding in the tables: kind, severity, image and button.
using FindingKey = std::tuple<FindingKind, Severity, std::uint32_t, ButtonId>;
std::vector<FindingKey> keysOf(const std::vector<Finding>& findings);
std::string describe(const std::vector<Finding>& findings);

}  // namespace kestrel::testing
