/*
 * Converts device names between display text and stored GBK, cutting after the conversion because
 * the limit counts bytes.
 */
#include "gps/registry/GPSDevice.h"

#include "common/Gbk.h"

GPSDevice MakeGpsDevice(int port, int baud, const QString& name)
{
    GPSDevice device;
    device.port = port;
    device.baud = baud;
    device.name = CutGbk(ToGbk(name), GPSDevice::kMaxNameBytes);
    return device;
}

QString DeviceName(const GPSDevice& device)
{
    return FromGbk(device.name);
}
