// route --map DIR [--pref distance|time] [--drive SPEED | --fixes FILE] LON,LAT [VIA ...] LON,LAT
//
// Plans a route on the sheets of DIR with the engine's code and prints it as JSON on stdout.
// Exit 0 with a route, 3 when there is none (the engine's message in "error"), 2 on bad
// arguments.

#include "RouteReport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();

    routetool::RouteRequest request;
    std::vector<routetool::Fix> fixes;
    QString error;
    if (!routetool::ParseArguments(arguments, request, error) ||
        (!request.fixesFile.isEmpty() && !routetool::ReadFixes(request.fixesFile, fixes, error))) {
        std::fprintf(stderr,
                     "route: %s\nusage: route --map DIR [--pref distance|time] "
                     "[--drive SPEED | --fixes FILE] LON,LAT [VIA ...] LON,LAT\n",
                     qUtf8Printable(error));
        return routetool::kBadArguments;
    }
    QJsonObject report;
    const int code = routetool::RunRoute(request, fixes, report);
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Indented).constData(), stdout);
    return code;
}
