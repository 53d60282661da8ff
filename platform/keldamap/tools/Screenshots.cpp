// Saves pictures of the map so that a person can judge its look:
//
//   kelda_screenshots <output folder> [<program folder>]
//
// Without a program folder the generated demo city and country are drawn: city-day.png,
// city-night.png, city-birdseye.png, city-overview.png and country.png. With one, its installed
// sheets: overview.png (all of them) and day.png, night.png and birdseye.png at street level at
// the chief seat of the most detailed sheet.

#include "keldamap/control/KeldaMapControl.h"
#include "keldamap/tools/DemoMaps.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Reports the outcome and returns it. Callers combine it with &=, which does not short-circuit, so
// one failed picture does not stop the rest but still makes the exit code 1.
bool Save(KeldaMapControl& map, const QString& folder, const char* name)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    const bool ok = map.renderImage().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so this has to come first.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [<program folder>]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    bool ok = true;

    if (argc >= 3) {
        const QString program = QString::fromLocal8Bit(argv[2]);
        KeldaMapControl map(program, QDir(program).filePath(QStringLiteral("map")));
        map.resize(1280, 800);
        // Taken before any view is set, so it shows the view the control starts with.
        ok &= Save(map, out, "overview.png");
        // Street level in the middle of the smallest installed sheet: the most detailed one.
        const kelda::LoadedSheet* detailed = nullptr;
        // Widened to double before multiplying, as the product of two spans in sheet units can be
        // very large. It serves for comparison only and ignores that degrees of longitude shrink
        // to the north.
        auto area = [](const kelda::GeoBox& b) {
            return (double(b.maxLon) - b.minLon) * (double(b.maxLat) - b.minLat);
        };
        for (const auto& sheet : map.mapData().sheets())
            if (!detailed || area(sheet->bounds) < area(detailed->bounds))
                detailed = sheet.get();
        // Without installed sheets there is no street level to show, and overview.png remains the
        // only picture.
        if (detailed) {
            // Its chief seat, or its middle without one.
            kelda::GeoPoint at{detailed->bounds.minLon / 2 + detailed->bounds.maxLon / 2,
                               detailed->bounds.minLat / 2 + detailed->bounds.maxLat / 2};
            // The score puts the kind before the rank, lower kinds first: kind 1 with rank 0
            // scores 7 * 65536 = 458752, one more than kind 2 with rank 65535. On a tie the
            // earlier place stays. Starting at -1 lets a score of zero win over the middle of the
            // sheet.
            int best = -1;
            for (const auto& place : detailed->content.places.places)
                if (place.kind != kelda::PlaceKind::PointOfInterest &&
                    (8 - int(place.kind)) * 65536 + place.rank > best) {
                    best = (8 - int(place.kind)) * 65536 + place.rank;
                    at = place.position;
                }
            const double lon = kelda::UnitsToDegrees(at.lon);
            const double lat = kelda::UnitsToDegrees(at.lat);
            map.SetMapView(lon, lat, 3);
            ok &= Save(map, out, "day.png");
            map.SetDisplayMode(DisplayMode::Night);
            ok &= Save(map, out, "night.png");
            // Display settings stay with the control from one picture to the next, so day mode is
            // restored before the bird's-eye view.
            map.SetDisplayMode(DisplayMode::Day);
            map.SetMapView(lon, lat, 1.5);
            map.SetGpsFix(lon, lat, 0, 30, 50, 0, 0, 0, 0, 0, 0, 5, 1, 0);
            map.ShowVehicle(1);
            map.SetViewOffset(0, 50, 0, 0);
            map.SetViewMode(ViewMode::BirdsEye);
            ok &= Save(map, out, "birdseye.png");
        }
        return ok ? 0 : 1;
    }

    QTemporaryDir temp;
    // The default options are kept in a variable because their centre also positions the views
    // below.
    kelda::demo::CityOptions city;
    const kelda::SheetBuilder cityBuilder = kelda::demo::MakeCity(city);
    std::vector<kelda::SheetBuilder> country = kelda::demo::MakeCountry();
    std::string error;
    if (!kelda::demo::WriteStore(temp.path().toStdString(), {{&cityBuilder, "示例市"}}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    {
        // The control lives in this block and is destroyed before the country is drawn, while the
        // temporary folder it reads from outlasts it.
        KeldaMapControl map(temp.path(), temp.filePath(QStringLiteral("map")));
        map.resize(1280, 800);
        // About 340 m east and 330 m south of the centre, still among the generated buildings,
        // which reach some 1500 m out.
        map.SetMapView(city.centreLon + 0.004, city.centreLat - 0.003, 1.6);
        ok &= Save(map, out, "city-day.png");
        map.SetDisplayMode(DisplayMode::Night);
        ok &= Save(map, out, "city-night.png");
        map.SetDisplayMode(DisplayMode::Day);
        map.SetMapView(city.centreLon, city.centreLat, 9);
        ok &= Save(map, out, "city-overview.png");
        map.SetMapView(city.centreLon, city.centreLat, 2.2);
        map.ShowVehicle(1);
        // Places the vehicle some 180 m east and 55 m south of the view's centre.
        map.SetGpsFix(city.centreLon + 0.0021, city.centreLat - 0.0005, 0, 20, 45, 0, 0, 0, 0, 0, 0,
                      5, 1, 0);
        map.SetViewOffset(0, 50, 0, 0);
        map.SetViewMode(ViewMode::BirdsEye);
        map.Speak(QString::fromUtf8("前方300米右转进入人民路"), 1);
        ok &= Save(map, out, "city-birdseye.png");
    }

    // The country needs a folder of its own: it also has a region with code 1, so in the first
    // folder it would share map/1 with the city and replace the sheet directory.
    QTemporaryDir countryDir;
    std::vector<kelda::demo::StoreSheet> sheets;
    sheets.reserve(country.size());
    // The loop variable must be a reference, since its address is stored. The pointers lead into
    // country, which must not grow or shrink until WriteStore has returned.
    for (const auto& b : country)
        sheets.push_back({&b, "region " + std::to_string(b.identity().sheet)});
    if (!kelda::demo::WriteStore(countryDir.path().toStdString(), sheets, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    KeldaMapControl map(countryDir.path(), countryDir.filePath(QStringLiteral("map")));
    map.resize(1280, 800);
    ok &= Save(map, out, "country.png");
    return ok ? 0 : 1;
}
