/*
 * Finds a GPS receiver by listening on several serial devices at once, one baud rate after
 * another. In each round Run opens every device it can, polls them all until one wins or the
 * listening time is up, and closes them before the next rate. The order of the plan's devices is
 * their priority, and SerialDeviceCandidates builds such a list from the port map and the device
 * folder. The cancel flag is checked between rounds and during the waits.
 */
#include "gps/registry/GpsPortSearch.h"

#include "gps/nmea/NmeaSentence.h"
#include "gps/receiver/PortMap.h"
#include "gps/receiver/SerialPort.h"
#include "gps/registry/SerialLineSnapshot.h"
#include "widgets/UserPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <memory>
#include <thread>

namespace {

// The probe reaches each device through a port map of its own under this name.
constexpr int kProbePort = 1;
constexpr const char* kProbePortName = "COM1:";
// An identifier split over two reads still shows in the kept tail.
constexpr std::size_t kKeptTail = 5;
constexpr int kReadChunk = 1024;

// A worker thread never shows a message box.
class SilentPrompts : public UserPrompts
{
public:
    void Message(const QString&, Icon) override {}
    bool AskName(QString&) override { return false; }
    bool Confirm(const QString&) override { return false; }
};

struct Probe
{
    // Declared first so that it restores the line after the port has closed.
    std::unique_ptr<SerialLineSnapshot> snapshot;
    // Null when the device could not be held or opened in this round; Winner and the polling loop
    // then skip the entry.
    std::unique_ptr<SerialPort> port;
    std::string heard; // the tail of what arrived, for identifiers cut in two
    bool found = false;
};

// Sleeps for `duration` in short steps; false when cancelled meanwhile.
bool SleepUnlessCancelled(std::chrono::milliseconds duration, const std::atomic<bool>& cancel)
{
    constexpr std::chrono::milliseconds kStep{10};
    // A duration of 25 ms is slept as 10, 10 and 5, so a cancel is noticed after about one step. A
    // duration of zero only checks the flag.
    for (auto left = duration; left.count() > 0; left -= kStep) {
        if (cancel.load())
            return false;
        std::this_thread::sleep_for(std::min(left, kStep));
    }
    return !cancel.load();
}

void Listen(Probe& probe)
{
    char buffer[kReadChunk];
    // Drains the port until a read gives nothing or fails. The text is searched before it is cut
    // to its last 5 bytes, so the next read is searched together with that tail.
    for (;;) {
        const int got = probe.port->Read(buffer, kReadChunk);
        if (got <= 0)
            return;
        probe.heard.append(buffer, static_cast<std::size_t>(got));
        if (ContainsKnownSentence(probe.heard))
            probe.found = true;
        if (probe.heard.size() > kKeptTail)
            probe.heard.erase(0, probe.heard.size() - kKeptTail);
    }
}

// The first device still listening in plan order, if it has been heard: no
// device before it can win any more.
const Probe* Winner(const std::vector<Probe>& probes, bool timeIsUp)
{
    // If the first device is silent and the second has been heard, the loop returns null until the
    // time is up, because the first could still win; after that it passes over the silent one and
    // returns the second.
    for (const Probe& probe : probes) {
        if (!probe.port)
            continue;
        if (probe.found)
            return &probe;
        if (!timeIsUp)
            return nullptr;
    }
    return nullptr;
}

// A device that opens at several rates is listed once. Being listed means that it opened, not that
// anything was heard.
void NoteWorking(std::vector<std::string>& working, const std::string& device)
{
    if (std::find(working.begin(), working.end(), device) == working.end())
        working.push_back(device);
}

std::vector<std::string> NumberedDevices(const QDir& folder, const QString& prefix)
{
    std::vector<std::pair<int, std::string>> found;
    // QDir::System is needed because Qt lists device files on Unix only with it.
    const QStringList names =
        folder.entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::System);
    for (const QString& name : names) {
        bool isNumber = false;
        const int number = name.mid(prefix.size()).toInt(&isNumber);
        // toInt also accepts a sign, so the first character after the prefix must be a digit.
        // Sorting by the number puts ttyUSB2 before ttyUSB10.
        if (isNumber && number >= 0 && name.size() > prefix.size() &&
            name.at(prefix.size()).isDigit())
            found.emplace_back(number, folder.filePath(name).toStdString());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (auto& [number, path] : found)
        paths.push_back(std::move(path));
    return paths;
}

} // namespace

GpsPortSearchResult GpsPortSearch::Run(const GpsPortSearchPlan& plan,
                                       const std::atomic<bool>& cancel,
                                       const RoundStarted& roundStarted)
{
    GpsPortSearchResult result;
    SilentPrompts silent;
    for (const int baud : plan.bauds) {
        if (cancel.load())
            break;
        if (roundStarted)
            roundStarted(baud);

        // One entry per planned device, opened or not, and never resized, so a probe's index is
        // also its device's index; the winner's path is found that way.
        std::vector<Probe> probes(plan.devices.size());
        for (std::size_t i = 0; i < plan.devices.size(); ++i) {
            auto snapshot = std::make_unique<SerialLineSnapshot>(plan.devices[i]);
            if (!snapshot->IsHeld())
                continue;
            PortMap ports;
            ports.Set(kProbePort, plan.devices[i]);
            // Declared after the snapshot, so if Open fails the port is destroyed first and the
            // line is restored after it, as in Probe.
            auto port = std::make_unique<SerialPort>(std::move(ports), silent);
            if (!port->Open(kProbePortName, baud, 8, SerialParity::None, SerialStopBits::One))
                continue;
            NoteWorking(result.workingDevices, plan.devices[i]);
            probes[i].snapshot = std::move(snapshot);
            probes[i].port = std::move(port);
        }

        // With nothing open there is nothing to wait for, so the next rate is tried at once.
        if (std::none_of(probes.begin(), probes.end(),
                         [](const Probe& probe) { return probe.port != nullptr; }))
            continue;
        const auto deadline = std::chrono::steady_clock::now() + plan.listenTime;
        const Probe* winner = nullptr;
        for (;;) {
            for (Probe& probe : probes) {
                if (probe.port && !probe.found)
                    Listen(probe);
            }
            const bool timeIsUp = std::chrono::steady_clock::now() >= deadline;
            winner = Winner(probes, timeIsUp);
            if (winner || timeIsUp)
                break;
            // A cancel leaves only this round; the check at the top of the next one ends the
            // search, or the loop ends by itself after the last rate.
            if (!SleepUnlessCancelled(plan.pollInterval, cancel))
                break;
        }
        if (winner) {
            result.device = plan.devices[static_cast<std::size_t>(winner - probes.data())];
            result.baud = baud;
            return result;
        }
    }
    result.cancelled = cancel.load();
    return result;
}

std::vector<std::string> SerialDeviceCandidates(const PortMap& ports, const QString& deviceFolder)
{
    std::vector<std::string> devices;
    const auto add = [&devices](const std::string& path) {
        if (std::find(devices.begin(), devices.end(), path) == devices.end() &&
            QFileInfo::exists(QString::fromStdString(path)))
            devices.push_back(path);
    };
    for (int n = 1; n <= PortMap::kMaxPortNumber; ++n) {
        const std::string name = "COM" + std::to_string(n);
        const std::optional<std::string> path = ports.DevicePath(name);
        // Takes only ports whose path differs from the one a default PortMap gives. These go in
        // first and so have priority; add drops repeated paths and those that do not exist.
        if (path && *path != PortMap().DevicePath(name))
            add(*path);
    }
    const QDir folder(deviceFolder);
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        for (const std::string& path : NumberedDevices(folder, QLatin1String(prefix)))
            add(path);
    }
    return devices;
}
