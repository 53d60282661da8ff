/*
 * Keeps one pointer, null at first, without owning or locking it.
 */
#include "gps/status/GpsConnection.h"

namespace {
GpsConnection* frameConnection = nullptr;
} // namespace

GpsConnection* FrameGpsConnection()
{
    return frameConnection;
}

void SetFrameGpsConnection(GpsConnection* connection)
{
    frameConnection = connection;
}
