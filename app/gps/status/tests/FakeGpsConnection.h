#pragma once

#include "gps/status/GpsConnection.h"

#include <utility>
#include <vector>

// The main frame's GPS link as the pages see it: connects at once and records
// what it was asked. Installs itself as the frame's connection for its lifetime.
class FakeGpsConnection : public GpsConnection
{
public:
    FakeGpsConnection() { SetFrameGpsConnection(this); }
    ~FakeGpsConnection() override { SetFrameGpsConnection(nullptr); }

    bool IsConnected() const override { return connected; }
    void ConnectSelectedDevice(int port, int baud, bool multiGnss) override
    {
        requests.emplace_back(port, baud);
        multiGnssRequests.push_back(multiGnss);
        connected = !connected && connects;
    }
    GPSFix CurrentFix() const override { return fix; }
    std::vector<GPSSatellite> Satellites() const override { return satellites; }

    bool connected = false;
    bool connects = true; // false: every connect fails
    std::vector<std::pair<int, int>> requests;
    std::vector<bool> multiGnssRequests;
    GPSFix fix;
    std::vector<GPSSatellite> satellites;
};
