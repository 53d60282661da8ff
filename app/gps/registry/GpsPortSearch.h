#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PortMap;
class QString;

// What to listen to, in order of preference.
struct GpsPortSearchPlan
{
    std::vector<std::string> devices;
    std::vector<int> bauds;
    // Receivers talk about once a second; this hears a few sentences.
    std::chrono::milliseconds listenTime{3000};
    std::chrono::milliseconds pollInterval{50};
};

struct GpsPortSearchResult
{
    // The first device, at the first rate, on which known NMEA sentences arrived.
    std::optional<std::string> device;
    int baud = 0;
    // Every device that opened as a serial port at some rate.
    std::vector<std::string> workingDevices;
    bool cancelled = false;
};

// Listens for NMEA on serial devices, one baud rate after the other: at each
// rate every device of the plan is opened and heard at once for the listen
// time. The search ends at the first rate on which a device sends a known
// sentence identifier; among several, the one first in the plan wins. Each
// device's line settings are put back after it was heard. Runs on
// the caller's thread and blocks it, so it belongs on a worker thread.
class GpsPortSearch
{
public:
    using RoundStarted = std::function<void(int baud)>;

    static GpsPortSearchResult Run(const GpsPortSearchPlan& plan, const std::atomic<bool>& cancel,
                                   const RoundStarted& roundStarted = {});
};

// The serial devices of this machine in the order a receiver is most likely
// on: devices the port map names beyond its defaults, then USB serial
// converters ("ttyUSB*"), modems and receivers of the USB modem class
// ("ttyACM*") and the built-in ports ("ttyS*") of `deviceFolder`, each in
// numeric order. Only existing devices, each once.
std::vector<std::string> SerialDeviceCandidates(const PortMap& ports, const QString& deviceFolder);
