#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// One registered receiver, as the registry file stores it.
struct GPSDevice
{
    // A name field is 1024 bytes; the last always holds the terminating zero.
    static constexpr int kNameFieldSize = 1024;
    static constexpr int kMaxNameBytes = kNameFieldSize - 1;

    std::int32_t id = 0;   // record number; the wizard writes 0, nothing reads it
    std::int32_t port = 0; // serial port n, opened as "COMn:"
    std::int32_t baud = 0;
    QByteArray name; // GBK, without the terminating zero, at most kMaxNameBytes
    // Kept beside the registry file, not in it: read the talkers of every
    // satellite system, not only GPS.
    bool multiGnss = false;
};

// A new record as the wizard builds it: id 0 and the name in GBK, cut to
// kMaxNameBytes on a character boundary.
GPSDevice MakeGpsDevice(int port, int baud, const QString& name);

// The name for display.
QString DeviceName(const GPSDevice& device);
