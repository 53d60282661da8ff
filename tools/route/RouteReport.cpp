/*
 * Turns command-line words into a request, reads optional position fixes, and runs a navigation
 * engine over them to fill a JSON report. Planning comes first, and without a route the report
 * ends with the engine's last message. With one, the route is then driven by simulation, fed with
 * the fixes, or just described. The engine's spoken texts arrive through a callback that notes
 * where on the route each one fell, so the log has to be told which of the modes is running.
 */
#include "RouteReport.h"

#include "keldamap/core/MapData.h"
#include "keldamap/navigation/NavigationEngine.h"
#include "sheet/GeoMath.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTextStream>
#include <cmath>

namespace routetool {
namespace {

// The longest simulated drive, so that a stuck simulation cannot hang the tool.
constexpr double kDriveStepS = 0.5;
// Two million steps of 0.5 s make one million simulated seconds, between eleven and twelve days of
// driving.
constexpr int kMaxDriveSteps = 2000000;
// Fixes from a file are taken this far apart, as a receiver gives them.
constexpr double kFixIntervalS = 1;

// The range check runs after both numbers have parsed. out may hold partial values when this
// returns false, so callers drop it then.
bool ParseLonLat(const QString& text, LonLat& out)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 2)
        return false;
    bool lonOk = false, latOk = false;
    out.lon = parts[0].toDouble(&lonOk);
    out.lat = parts[1].toDouble(&latOk);
    return lonOk && latOk && kelda::ValidMapLonLat(out.lon, out.lat);
}

// Lets --map name either kind of folder: one with a map/ inside gives that subfolder, another is
// used as it stands.
QString MapFolderOf(const QString& folder)
{
    const QDir dir(folder);
    return dir.exists(QStringLiteral("map")) ? dir.filePath(QStringLiteral("map")) : folder;
}

// The prompts, each with how far the manoeuvre it speaks of then was along the route.
struct PromptLog
{
    QJsonArray prompts;
    const kelda::NavigationEngine* engine = nullptr;
    bool simulated = false;
    // Negative means the prompt came from no fix, and record() then leaves the "fix" key out.
    int fixIndex = -1;

    void record(const QString& text)
    {
        QJsonObject p;
        p[QStringLiteral("text")] = text;
        const kelda::Guidance& g = simulated ? engine->simulationGuidance() : engine->guidance();
        const kelda::Route* route = g.route();
        // A message without a route or a next manoeuvre, such as one spoken while planning, is
        // kept with its text alone.
        if (route && g.nextManeuver() >= 0) {
            const kelda::Maneuver& m = route->maneuvers[std::size_t(g.nextManeuver())];
            // A simulated vehicle is where the simulation put it; real fixes only tell where
            // the guidance believes it is.
            const double at = simulated ? engine->simulation().progressM() : g.progressM();
            p[QStringLiteral("at_m")] = std::round(at);
            // The difference is taken before rounding: a manoeuvre at 1250 m and a position of
            // 1050.4 m give at_m 1050 and to_maneuver_m 200.
            p[QStringLiteral("to_maneuver_m")] = std::round(route->alongOf(m) - at);
            p[QStringLiteral("maneuver")] = g.nextManeuver();
        }
        if (fixIndex >= 0)
            p[QStringLiteral("fix")] = fixIndex;
        prompts.append(p);
    }
};

// The engine's road book is read by index between asking for its count and releasing it, so the
// rows are copied into JSON before the release.
QJsonArray RoadBook(kelda::NavigationEngine& engine)
{
    QJsonArray rows;
    const int n = engine.GetRoadBookCount();
    for (int i = 0; i < n; ++i) {
        int code = 0, distance = 0;
        const QString name = engine.GetRoadBookItem(i, code, distance);
        rows.append(QJsonObject{{QStringLiteral("turn"), code},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("distance_m"), distance}});
    }
    engine.ReleaseRoadBook();
    return rows;
}

} // namespace

bool ParseArguments(const QStringList& arguments, RouteRequest& out, QString& error)
{
    out = RouteRequest();
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Moves the loop's own index on to the value, so the next turn of the loop does not take
        // it for an argument of its own. An option at the end of the line has nothing to take and
        // is refused.
        auto value = [&](QString& v) {
            if (i + 1 >= arguments.size()) {
                error = a + QStringLiteral(" needs a value");
                return false;
            }
            v = arguments[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--map")) {
            if (!value(out.mapFolder))
                return false;
        } else if (a == QLatin1String("--pref")) {
            if (!value(v))
                return false;
            if (v == QLatin1String("distance"))
                out.preference = 1;
            else if (v == QLatin1String("time"))
                out.preference = 2;
            else {
                error = QStringLiteral("--pref is distance or time");
                return false;
            }
        } else if (a == QLatin1String("--drive")) {
            if (!value(v))
                return false;
            bool ok = false;
            out.driveKmh = v.toDouble(&ok);
            // Written as a negated range so that NaN, which fails every comparison, is refused
            // too. Zero has to be refused because driveKmh 0 stands for no drive.
            if (!ok || !(out.driveKmh >= 1 && out.driveKmh <= 1000)) {
                error = QStringLiteral("--drive takes a speed of 1 to 1000 km/h");
                return false;
            }
        } else if (a == QLatin1String("--fixes")) {
            if (!value(out.fixesFile))
                return false;
        } else {
            // Whatever is not a known option must be a point, which lets negative longitudes
            // through and reports a mistyped option as a bad point. The order of the points is
            // kept: start, vias, destination.
            LonLat p;
            if (!ParseLonLat(a, p)) {
                error = QStringLiteral("not a LON,LAT point: ") + a;
                return false;
            }
            out.points.push_back(p);
        }
    }
    if (out.mapFolder.isEmpty() || !QDir(out.mapFolder).exists()) {
        error = QStringLiteral("--map needs an existing folder");
        return false;
    }
    if (out.points.size() < 2) {
        error = QStringLiteral("give a start and a destination");
        return false;
    }
    if (out.driveKmh > 0 && !out.fixesFile.isEmpty()) {
        error = QStringLiteral("--drive and --fixes exclude each other");
        return false;
    }
    return true;
}

bool ReadFixes(const QString& path, std::vector<Fix>& out, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read ") + path;
        return false;
    }
    out.clear();
    QTextStream in(&file);
    // The line number advances on skipped lines as well, so an error names the line as an editor
    // shows it.
    for (int line = 1; !in.atEnd(); ++line) {
        QString text = in.readLine();
        // Without a '#', indexOf gives -1, and left() with a negative length returns the whole
        // line.
        text = text.left(text.indexOf('#')).trimmed();
        if (text.isEmpty())
            continue;
        const QStringList parts = text.split(',');
        bool ok = parts.size() >= 2 && parts.size() <= 4;
        // Fields left off keep these defaults: "116.4,39.9,90" has course 90 and speed 0, and
        // "116.4,39.9" has the unknown course -1. An empty field between commas does not parse and
        // is refused.
        double v[4] = {0, 0, -1, 0};
        for (int i = 0; ok && i < parts.size(); ++i)
            v[i] = parts[i].trimmed().toDouble(&ok);
        // One infinite or NaN field makes the sum non-finite, so a single test covers all four.
        if (!ok || !std::isfinite(v[0] + v[1] + v[2] + v[3])) {
            error = path + QStringLiteral(":%1: not lon,lat[,course,speed]").arg(line);
            return false;
        }
        out.push_back({v[0], v[1], v[2], v[3]});
    }
    return true;
}

int RunRoute(const RouteRequest& request, const std::vector<Fix>& fixes, QJsonObject& report)
{
    kelda::MapData map;
    map.loadInstalled(MapFolderOf(request.mapFolder).toStdString());
    return RunRoute(map, request, fixes, report);
}

int RunRoute(const kelda::MapData& map, const RouteRequest& request, const std::vector<Fix>& fixes,
             QJsonObject& report)
{
    // The callback below refers to these two, so they are declared before the engine and outlive
    // it. The log gets its engine pointer once the engine exists.
    QString lastMessage;
    PromptLog log;
    kelda::NavigationEngine engine(
        map,
        [&](const QString& text, int) {
            lastMessage = text;
            log.record(text);
        },
        nullptr, nullptr);
    log.engine = &engine;
    report = QJsonObject();
    report[QStringLiteral("sheets")] = int(map.sheets().size());

    const auto& pts = request.points;
    engine.SetRoutePreference(request.preference);
    engine.SetStartPoint(pts.front().lon, pts.front().lat, 0, SnapMode::ToRoad,
                         QString::fromUtf8("起点"));
    // Handles the points strictly between the ends: four points give i = 1 and 2, two give none.
    // Comparing i + 1 avoids subtracting from an unsigned size.
    for (std::size_t i = 1; i + 1 < pts.size(); ++i)
        engine.AddViaPoint(pts[i].lon, pts[i].lat, 0, QString::fromUtf8("途经点"));
    engine.SetEndPoint(pts.back().lon, pts.back().lat, 0, SnapMode::ToRoad,
                       QString::fromUtf8("终点"));
    if (!engine.PlanRoute()) {
        report[QStringLiteral("error")] = lastMessage;
        return kNoRoute;
    }
    const kelda::Route& route = *engine.plannedRoute();
    report[QStringLiteral("length_m")] = std::round(route.lengthM());
    report[QStringLiteral("time_s")] = std::round(route.timeS());
    report[QStringLiteral("road_book")] = RoadBook(engine);

    // Drops what the engine said while planning, so that the prompts in the report belong to the
    // drive alone.
    log.prompts = QJsonArray();
    if (request.driveKmh > 0) {
        // Set before the simulation starts, because a prompt spoken at the start already has to
        // read the simulation's guidance.
        log.simulated = true;
        engine.SetSimulationSpeed(request.driveKmh);
        engine.ControlSimulation(SimulationAction::Start, SimulationAction::Reserved);
        for (int step = 0;
             step < kMaxDriveSteps && engine.GetSimulationState() == PlaybackState::Running; ++step)
            engine.AdvanceSimulation(kDriveStepS);
        engine.ControlSimulation(SimulationAction::End, SimulationAction::Reserved);
        report[QStringLiteral("prompts")] = log.prompts;
    } else if (!request.fixesFile.isEmpty()) {
        engine.SetRouteNavigation(1);
        for (std::size_t i = 0; i < fixes.size(); ++i) {
            // Set before the fix goes in, so prompts it causes carry its index, as do those from
            // the planning finished below.
            log.fixIndex = int(i);
            const Fix& f = fixes[i];
            // The negative course that marks an unknown heading becomes NaN for the engine, while
            // 0 stays a real heading, due north.
            engine.OnGpsFix(f.lon, f.lat, f.course >= 0 ? f.course : std::nan(""), f.speedKmh,
                            kFixIntervalS);
            // A re-route lands before the next fix, as it would on the road.
            engine.FinishPlanning();
        }
        report[QStringLiteral("prompts")] = log.prompts;
    }
    return kRouted;
}

} // namespace routetool
