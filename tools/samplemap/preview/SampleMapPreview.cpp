// orvix-samplemap-preview: draws views of the installed sample map with the engine's renderer,
// so that a person can judge the map without starting the program.
//
//   orvix-samplemap-preview PROGRAM_FOLDER OUT_FOLDER
//
// Writes beijing-day.png, beijing-night.png, beijing-birdseye.png, beijing-overview.png and
// national.png.

#include "keldamap/core/LayerSet.h"
#include "keldamap/core/MapData.h"
#include "keldamap/core/MapRenderer.h"
#include "keldamap/core/MapStyle.h"
#include "keldamap/core/Mercator.h"
#include "keldamap/core/Viewport.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Draws a fixed table of views, one PNG each, from the sheets below PROGRAM_FOLDER/map. The sheets
// are loaded once, and the same data, layer set and renderer serve the whole table, while
// viewport, image and style are made anew for each row. The first picture that can't be saved ends
// the run, so those written before it stay in the output folder.
struct View
{
    const char* file;
    double lon, lat, metresPerPixel;
    bool night, perspective;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: orvix-samplemap-preview PROGRAM_FOLDER OUT_FOLDER\n", stderr);
        return 2;
    }
    QGuiApplication app(argc, argv); // fonts for the labels
    kelda::MapData data;
    std::vector<std::string> problems;
    // Sheets that load are drawn even when others report problems; only a count of zero ends the
    // run.
    const int loaded = data.loadInstalled(std::string(argv[1]) + "/map", &problems);
    for (const std::string& p : problems)
        std::fprintf(stderr, "%s\n", p.c_str());
    if (loaded == 0) {
        std::fputs("no sheets installed\n", stderr);
        return 1;
    }
    const std::vector<View> views = {
        {"beijing-day.png", 116.3975, 39.9087, 3.0, false, false},
        {"beijing-night.png", 116.3975, 39.9087, 3.0, true, false},
        {"beijing-birdseye.png", 116.3975, 39.9000, 3.0, false, true},
        {"beijing-overview.png", 116.40, 39.95, 40.0, false, false},
        {"national.png", 105.0, 36.0, 4000.0, false, false},
    };
    kelda::LayerSet layers;
    kelda::MapRenderer renderer;
    for (const View& v : views) {
        kelda::Viewport viewport;
        // The image below has the same size, so the flat view at 3 metres per pixel covers 3840 by
        // 2400 metres.
        viewport.setSize(1280, 800);
        viewport.setCenter(kelda::WorldFromDegrees(v.lon, v.lat));
        viewport.setMetresPerPixel(v.metresPerPixel);
        viewport.setPerspective(v.perspective);
        QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
        const kelda::MapStyle style = v.night ? kelda::MapStyle::Night() : kelda::MapStyle::Day();
        renderer.render(image, viewport, data, layers, style);
        // The output folder must exist already, because QImage::save creates no folders and fails
        // without one.
        const std::string out = std::string(argv[2]) + "/" + v.file;
        if (!image.save(QString::fromStdString(out))) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            return 1;
        }
        std::printf("saved %s\n", out.c_str());
    }
    return 0;
}
