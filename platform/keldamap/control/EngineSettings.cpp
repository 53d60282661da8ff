/*
 * Turns the engine settings into key-value text and back. Loading starts from the struct's
 * defaults and overwrites a field only when its text parses and lies in range, so one bad entry
 * costs just that setting. Both directions use the same key constants.
 */
#include "keldamap/control/EngineSettings.h"

#include "common/KeyValueFile.h"

#include <cmath>

namespace kelda {
namespace {

// These strings are the file format: renaming one makes an existing file fall back to the default
// for that setting.
const QString kPreference = QStringLiteral("routePreference");
const QString kOffRoute = QStringLiteral("offRouteMetres");
const QString kSimulation = QStringLiteral("simulationKmh");
const QString kVolume = QStringLiteral("voiceVolume");
const QString kSpeed = QStringLiteral("voiceSpeed");
const QString kMuted = QStringLiteral("voiceMuted");

// The number in `text` when it lies in [low, high].
bool ReadNumber(const QString& text, double low, double high, double& out)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < low || v > high)
        return false;
    out = v;
    return true;
}

bool ReadInt(const QString& text, int low, int high, int& out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    // Written only on success, so the caller's default survives bad text.
    out = v;
    return true;
}

} // namespace

EngineSettings EngineSettings::Load(const QString& path)
{
    EngineSettings s;
    for (const auto& [key, value] : ReadKeyValueFile(path)) {
        int muted = 0;
        if (key == kPreference)
            ReadInt(value, 1, 2, s.routePreference);
        else if (key == kOffRoute)
            ReadNumber(value, 10, 5000, s.offRouteM);
        else if (key == kSimulation)
            ReadNumber(value, 1, 1000, s.simulationKmh);
        else if (key == kVolume)
            ReadInt(value, 0, 9, s.voiceVolume);
        else if (key == kSpeed)
            ReadInt(value, 0, 9, s.voiceSpeed);
        else if (key == kMuted && ReadInt(value, 0, 1, muted))
            s.voiceMuted = muted == 1;
    }
    return s;
}

// QString::number keeps six significant digits of a double: 123.4567 is stored as 123.457.
bool EngineSettings::save(const QString& path) const
{
    return WriteKeyValueFile(path, QStringLiteral("how the map engine plans, simulates and speaks"),
                             {{kPreference, QString::number(routePreference)},
                              {kOffRoute, QString::number(offRouteM)},
                              {kSimulation, QString::number(simulationKmh)},
                              {kVolume, QString::number(voiceVolume)},
                              {kSpeed, QString::number(voiceSpeed)},
                              {kMuted, QString::number(voiceMuted ? 1 : 0)}});
}

} // namespace kelda
