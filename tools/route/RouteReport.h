#pragma once

// The route tool's work, apart from its command line: load the sheets, plan with the engine,
// drive the route or a list of fixes, and report it all as JSON.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace kelda {
class MapData;
}

namespace routetool {

struct LonLat
{
    double lon = 0;
    double lat = 0;
};

struct Fix
{
    double lon = 0;
    double lat = 0;
    double course = -1; // compass degrees; negative when unknown
    double speedKmh = 0;
};

struct RouteRequest
{
    QString mapFolder;          // a program folder (its map/) or a store folder of numbered folders
    int preference = 1;         // 1 distance, 2 time, as the engine reads it
    std::vector<LonLat> points; // start, via points, destination
    double driveKmh = 0;        // > 0: simulate a drive at this speed
    QString fixesFile;          // not empty: navigate along these fixes
};

enum ExitCode
{
    kRouted = 0,
    kBadArguments = 2,
    kNoRoute = 3,
};

// False with a message when the arguments are not a request.
bool ParseArguments(const QStringList& arguments, RouteRequest& out, QString& error);
// One fix per line, "lon,lat[,course,speed]"; blank lines and lines from '#' on are skipped.
bool ReadFixes(const QString& path, std::vector<Fix>& out, QString& error);
// Plans and drives as asked; returns the exit code and fills the report.
int RunRoute(const RouteRequest& request, const std::vector<Fix>& fixes, QJsonObject& report);
// The same on sheets already loaded (the request's map folder is not read).
int RunRoute(const kelda::MapData& map, const RouteRequest& request, const std::vector<Fix>& fixes,
             QJsonObject& report);

} // namespace routetool
