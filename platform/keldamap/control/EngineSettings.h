#pragma once

// How the engine plans, simulates and speaks, kept for the next start in Conf/navigation.conf
// under the program folder. A missing or damaged file, or a value out of range, leaves the
// defaults for what it cannot give.

#include <QString>

namespace kelda {

struct EngineSettings
{
    int routePreference = 1; // 1 shortest distance, 2 shortest time
    double offRouteM = 100;
    double simulationKmh = 80;
    int voiceVolume = 4; // 0..9
    int voiceSpeed = 5;  // 0..9
    bool voiceMuted = false;

    static EngineSettings Load(const QString& path);
    bool save(const QString& path) const;
};

} // namespace kelda
