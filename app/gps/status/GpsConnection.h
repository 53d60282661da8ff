#pragma once

#include "gps/nmea/GPSFix.h"

#include <vector>

// What the GPS pages need of the main frame's GPS link. All calls come from
// the user-interface thread.
class GpsConnection
{
public:
    virtual ~GpsConnection() = default;

    // Connected to the GPS receiver: a receiver exists and its port is open.
    virtual bool IsConnected() const = 0;
    // Disconnects when connected, connects to "COM<port>:" at `baud` otherwise,
    // reading every satellite system with `multiGnss`.
    virtual void ConnectSelectedDevice(int port, int baud, bool multiGnss) = 0;
    // Copies taken under the frame's fix lock and satellite lock.
    virtual GPSFix CurrentFix() const = 0;
    virtual std::vector<GPSSatellite> Satellites() const = 0;
};

// The running frame's connection; nullptr while there is no main frame.
GpsConnection* FrameGpsConnection();
void SetFrameGpsConnection(GpsConnection* connection);
