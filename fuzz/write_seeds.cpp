// Writes small complete menu designs into a folder, to seed the fuzz targets:
//   fuzz_seeds FOLDER
// One design per compression (raw ones are too large to mutate well), one with a colour chart, a 16-bit one, a PSB and one whose
// layers are smaller than the canvas.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/menu_fixture.h"

namespace {

using namespace kestrel::testing;

void write(const PsdDocument& doc, const std::filesystem::path& folder, const std::string& name)
{
    writePsdFile(doc, folder / (name + (doc.psb ? ".psb" : ".psd")));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 64;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);

    const struct {
        PsdCompression compression;
        const char* name;
    } kinds[] = {{PsdCompression::Rle, "menu-rle"},
                 {PsdCompression::Zip, "menu-zip"},
                 {PsdCompression::ZipPrediction, "menu-zip-prediction"}};
    for (const auto& kind : kinds) {
        MenuFixture fixture = menuFixture();
        fixture.compression = kind.compression;
        write(menuDocument(fixture), folder, kind.name);
    }

    MenuFixture charted = menuFixture();
    charted.compression = PsdCompression::Zip;
    ChartValues chart;
    for (int state = 0; state < 4; ++state) {
        for (int slot = 0; slot < 4; ++slot) {
            chart.colors[state][slot] = {std::uint8_t(40 * state), std::uint8_t(60 * slot), 200};
        }
    }
    charted.colorChart = colorChartLayer(chart);
    write(menuDocument(charted), folder, "menu-chart");

    MenuFixture deep = menuFixture();
    deep.compression = PsdCompression::ZipPrediction;
    PsdDocument deepDoc = menuDocument(deep);
    deepDoc.depth = 16;
    write(deepDoc, folder, "menu-16bit");

    PsdDocument psb = menuDocument(menuFixture());
    psb.psb = true;
    write(psb, folder, "menu");

    // Layers that cover only part of the canvas, with a mask on the button artwork.
    MenuFixture partial = menuFixture();
    partial.compression = PsdCompression::Rle;
    PsdDocument partialDoc = menuDocument(partial);
    PsdLayer& art = partialDoc.layers[3];
    art = areaLayer("Button artwork", 0xFF000000, {{10, 10, 30, 50, 0xFFE0E0E0}}, 60, 40);
    art.top = 150;
    art.left = 80;
    art.bottom = 190;
    art.right = 140;
    art.hasMask = true;
    art.mask = PsdMask{150, 80, 170, 120, std::vector<std::uint8_t>(20 * 40, 255), 0, false};
    write(partialDoc, folder, "menu-partial");
    return 0;
}
