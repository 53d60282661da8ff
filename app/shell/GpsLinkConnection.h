/*
 * Lets code written against GpsConnection use a GpsLink without knowing that class.
 */
#pragma once

#include "gps/status/GpsConnection.h"

class GpsLink;

// The connection over the frame's GpsLink.
class GpsLinkConnection : public GpsConnection
{
public:
    explicit GpsLinkConnection(GpsLink& link) : link_(link) {}

    bool IsConnected() const override;
    void ConnectSelectedDevice(int port, int baud, bool multiGnss) override;
    GPSFix CurrentFix() const override;
    std::vector<GPSSatellite> Satellites() const override;

private:
    // Not owned: the link must outlive this object.
    GpsLink& link_;
};
