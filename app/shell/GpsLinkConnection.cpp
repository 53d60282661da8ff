/*
 * Forwards each call unchanged to the referenced GpsLink and keeps no connection state; the fix
 * and the satellites are returned by value.
 */
#include "shell/GpsLinkConnection.h"

#include "shell/gps/GpsLink.h"

bool GpsLinkConnection::IsConnected() const
{
    return link_.IsConnected();
}

void GpsLinkConnection::ConnectSelectedDevice(int port, int baud, bool multiGnss)
{
    link_.ConnectSelectedDevice(port, baud, multiGnss);
}

GPSFix GpsLinkConnection::CurrentFix() const
{
    return link_.CurrentFix();
}

std::vector<GPSSatellite> GpsLinkConnection::Satellites() const
{
    return link_.Satellites();
}
