/*
 * Builds Chinese prompts by joining small phrases, from the arguments alone and with no state kept
 * between calls. Distances take two paths: one rounds to the nearest step and serves the total
 * length of a route, the other rounds down and serves distances still to be driven. The manoeuvre
 * phrase is the shared core of the advance, immediate and follow-up prompts, which add a lead-in,
 * a distance or a second manoeuvre around it.
 */
#include "keldamap/navigation/PromptText.h"

#include "keldamap/navigation/Route.h"

#include <cmath>

namespace kelda {

QString DistanceWords(double metres)
{
    if (!std::isfinite(metres) || metres < 0)
        metres = 0;
    // The limits sit where rounding would reach the next unit: 94 m gives 90米, while 95 m goes on
    // to the 50 m step and gives 100米. The least ever said is 10米, even for 0.
    if (metres < 95)
        return QString::fromUtf8("%1米").arg(std::max(10L, std::lround(metres / 10) * 10));
    if (metres < 975)
        return QString::fromUtf8("%1米").arg(std::lround(metres / 50) * 50);
    // Counts tenths of a kilometre: 975 m gives 10 tenths, said as 1公里, and 1540 m gives 15, said
    // as 1.5公里.
    if (metres < 9950) {
        const long tenths = std::lround(metres / 100);
        if (tenths % 10 == 0)
            return QString::fromUtf8("%1公里").arg(tenths / 10);
        return QString::fromUtf8("%1.%2公里").arg(tenths / 10).arg(tenths % 10);
    }
    return QString::fromUtf8("%1公里").arg(std::lround(metres / 1000));
}

double SpokenDistance(double metres)
{
    if (!std::isfinite(metres) || metres < 0)
        return 0;
    const double step = metres < 100 ? 10 : metres < 1000 ? 50 : metres < 10000 ? 100 : 1000;
    const double down = std::floor(metres / step) * step;
    // Under ten metres there is no step left: the metres themselves.
    return down > 0 ? down : std::floor(metres);
}

QString SpokenDistanceWords(double metres)
{
    const long m = std::lround(SpokenDistance(metres));
    if (m < 1000)
        return QString::fromUtf8("%1米").arg(m);
    if (m % 1000 == 0)
        return QString::fromUtf8("%1公里").arg(m / 1000);
    // The value is already a multiple of 100 here, so one decimal is exact: 1290 m was rounded
    // down to 1200 and is said as 1.2公里.
    return QString::fromUtf8("%1.%2公里").arg(m / 1000).arg(m % 1000 / 100);
}

QString DurationWords(double seconds)
{
    // Minutes round up and start at 1: 3601 s makes 61 minutes, said as 1小时1分钟.
    const long minutes = std::max(1L, std::lround(std::ceil(std::max(0.0, seconds) / 60)));
    if (minutes < 60)
        return QString::fromUtf8("%1分钟").arg(minutes);
    if (minutes % 60 == 0)
        return QString::fromUtf8("%1小时").arg(minutes / 60);
    return QString::fromUtf8("%1小时%2分钟").arg(minutes / 60).arg(minutes % 60);
}

QString CompassWords(double bearing)
{
    static const char* const names[] = {"北", "东北", "东", "东南", "南", "西南", "西", "西北"};
    double b = std::fmod(bearing, 360.0);
    if (b < 0)
        b += 360;
    // The modulo brings the last half sector back to north: 350 / 45 rounds to 8, which becomes
    // index 0.
    return QString::fromUtf8(names[int(std::lround(b / 45)) % 8]);
}

QString RoadWords(const QString& road)
{
    return road.isEmpty() ? QString::fromUtf8("当前道路") : road;
}

QString ManeuverPhrase(int code, const QString& road)
{
    const QString into = road.isEmpty() ? QString() : QString::fromUtf8("进入") + road;
    switch (code) {
    case kTurnLeft:
        return QString::fromUtf8("左转") + into;
    case kTurnRight:
        return QString::fromUtf8("右转") + into;
    case kTurnSlightLeft:
        return QString::fromUtf8("向左前方行驶") + into;
    case kTurnSlightRight:
        return QString::fromUtf8("向右前方行驶") + into;
    case kTurnUTurnLeft:
        return QString::fromUtf8("左转调头");
    case kTurnUTurnRight:
        return QString::fromUtf8("右转调头");
    case kTurnEnterMainRoad:
        return QString::fromUtf8("进入主路");
    case kTurnEnterSideRoad:
        return QString::fromUtf8("进入辅路");
    case kTurnEnterTunnel:
        return QString::fromUtf8("进入隧道");
    case kTurnLeaveTunnel:
        return QString::fromUtf8("驶出隧道");
    case kTurnViaPoint:
        return QString::fromUtf8("到达途经点");
    case kTurnDestination:
        return QString::fromUtf8("到达目的地");
    case kTurnTurnRound:
        return QString::fromUtf8("调头");
    // Codes not listed above end here too and are spoken as going straight on.
    default:
        return QString::fromUtf8("直行") + into;
    }
}

QString AheadPrompt(double metres, int code, const QString& road)
{
    return QString::fromUtf8("前方") + SpokenDistanceWords(metres) + ManeuverPhrase(code, road);
}

QString NowPrompt(int code, const QString& road, int thenCode)
{
    return QString::fromUtf8("请") + ManeuverPhrase(code, road) + ThenWords(thenCode);
}

QString ThenWords(int thenCode)
{
    if (thenCode < 0)
        return {};
    // No road is passed, so the second manoeuvre is said without a road name.
    return QString::fromUtf8("，随后") + ManeuverPhrase(thenCode, QString());
}

QString FollowPrompt(const QString& road, double metres)
{
    return QString::fromUtf8("请沿") + RoadWords(road) + QString::fromUtf8("继续行驶") +
           SpokenDistanceWords(metres);
}

QString OverviewPrompt(double lengthM, double timeS)
{
    return QString::fromUtf8("全程约") + DistanceWords(lengthM) + QString::fromUtf8("，预计用时") +
           DurationWords(timeS);
}

} // namespace kelda
