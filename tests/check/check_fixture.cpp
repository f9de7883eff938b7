/*
 * Builds a menu design on which the check finds nothing, lets tests alter its layers, and turns
 * the outcome of a check into something to compare or print. A test takes cleanMenu(), spoils it
 * with paint() or by setting fields, and hands it to runCheck(), which goes through a PSD file on
 * disk rather than passing layers in memory. keysOf() then serves the comparison and describe()
 * its failure message.
 */
#include "tests/check/check_fixture.h"


#include <algorithm>

#include "check/check_design.h"
#include "tests/support/files.h"

namespace kestrel::testing {

MenuFixture cleanMenu()
{
    MenuFixture f = menuFixture();
    const std::vector<KeyArea> buttons = {
        {0, 150, 80, 192, 301},
        {1, 250, 80, 292, 301},
        {kButtonNext, 380, 500, 420, 601},
        {kButtonMain, 60, 200, 100, 521},
    };
    f.buttonAreas = keyColorLayer("Button areas", buttons);
    f.buttonArt = areaLayer("Button artwork", 0xFF000000,
                            {{150, 80, 192, 301, 0xFFE0E0E0}, {250, 80, 292, 301, 0xFFD0D0FF},
                             {380, 500, 420, 601, 0xFFFFD0D0}, {60, 200, 100, 521, 0xFFD0FFD0}});
    // Each white rectangle lies two pixels inside its button area on all four sides: button 1's
    // rows 150-191 become 152-189 here.
    f.buttonMasks = areaLayer("Button masks", 0xFF000000,
                              {{152, 82, 190, 299, 0xFFFFFFFF}, {252, 82, 290, 299, 0xFFFFFFFF},
                               {382, 502, 418, 599, 0xFFFFFFFF}, {62, 202, 98, 519, 0xFFFFFFFF}});
    f.textAreas = keyColorLayer("Text areas", {{0, 150, 310, 191, 601}, {kButtonMain, 110, 100, 141, 561}});
    // A light panel behind the texts, so that the black text colour reads there.
    paint(f.background, {105, 95, 196, 606, 0xFFE8ECF0});
    ChartValues chart;
    const RgbTriple white{255, 255, 255}, black{0, 0, 0};
    chart.colors[0] = {white, black, RgbTriple{255, 0, 0}, white};
    chart.colors[1] = {white, black, RgbTriple{255, 0, 0}, white};
    chart.colors[2] = {white, black, RgbTriple{255, 255, 0}, white};
    chart.colors[3] = {white, black, RgbTriple{0, 255, 0}, white};
    chart.contrast[0] = {0, 15, 12, 0};
    chart.contrast[1] = {0, 15, 8, 0};
    chart.contrast[2] = {0, 15, 15, 0};
    f.colorChart = colorChartLayer(chart);
    return f;
}

void paint(PsdLayer& layer, const ColorArea& area)
{
    // Indices count from the layer's own first pixel, so they equal canvas coordinates only for a
    // layer that starts at 0, 0. The clamping lets an area hang over an edge.
    const int width = layer.right - layer.left;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, layer.bottom - layer.top); ++y) {
        for (int x = std::max(area.left, 0); x < std::min(area.right, width); ++x) {
            layer.argb[std::size_t(y) * std::size_t(width) + std::size_t(x)] = area.argb;
        }
    }
}

CheckRun runCheck(const MenuFixture& fixture)
{
    CheckRun run;
    testing::ScratchFolder dir;
    const std::string path = (dir / "menu.psd").string();
    writeMenuFixture(fixture, path);
    FileSpec spec;
    pathToFileSpec(path, spec);
    // A refused design is no failure here: the caller must look at accepted before it trusts the
    // findings.
    run.accepted = analyzeAndCheckDesign(spec, run.design, run.findings, &run.reason);
    return run;
}

std::vector<FindingKey> keysOf(const std::vector<Finding>& findings)
{
    std::vector<FindingKey> keys;
    for (const Finding& f : findings) {
        keys.emplace_back(f.kind, f.severity, f.image, f.button);
    }
    // Sorting makes comparisons independent of the order of the findings; duplicates stay, so a
    // finding reported twice still shows.
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string describe(const std::vector<Finding>& findings)
{
    std::string text;
    for (const Finding& f : findings) {
        text += std::string("\n  ") + kindId(f.kind) + " " + severityName(f.severity) + " image " +
                std::to_string(f.image) + ": " + f.message;
        if (f.hasRect) {
            text += " [" + boundsText(f.rect) + "]";
        }
    }
    return text.empty() ? std::string("\n  (none)") : text;
}

}  // namespace kestrel::testing
