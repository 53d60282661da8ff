/*
 * Finds or creates the link between a serial device and one of the wizard's COM ports. An
 * assignment loads the port map, picks a port, appends a line to the map file and loads the map
 * again to confirm that the new line took effect.
 */
#include "gps/registry/ComPortAssignment.h"

#include "common/AtomicFile.h"
#include "gps/receiver/PortMap.h"

#include <QFileInfo>
#include <algorithm>

namespace {

std::string PortName(int port)
{
    return "COM" + std::to_string(port);
}

bool Contains(const std::vector<int>& values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A device path the port map file can carry on one line.
bool FitsOnALine(const std::string& device)
{
    // Control characters such as a line feed would break the entry apart. The cast matters where
    // char is signed: bytes of non-ASCII names would be negative and count as below 0x20.
    return !device.empty() && device.front() == '/' &&
           std::none_of(device.begin(), device.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Returns at once on a port whose device does not exist, but only remembers the first one whose
// device exists without working. With COM1 registered, COM2 present but not working and COM3
// absent, the answer is 3; were every device present, it would be 2.
std::optional<int> FreePort(const PortMap& ports, const std::vector<int>& registeredPorts,
                            const std::vector<std::string>& workingDevices)
{
    std::optional<int> notWorking;
    for (int port = 1; port <= kWizardPortCount; ++port) {
        if (Contains(registeredPorts, port))
            continue;
        const std::string path = ports.DevicePath(PortName(port)).value_or(std::string());
        if (!QFileInfo::exists(QString::fromStdString(path)))
            return port;
        const bool working =
            std::find(workingDevices.begin(), workingDevices.end(), path) != workingDevices.end();
        if (!working && !notWorking)
            notWorking = port;
    }
    return notWorking;
}

} // namespace

std::optional<int> WizardPortOf(const PortMap& ports, const std::string& device)
{
    for (int port = 1; port <= kWizardPortCount; ++port) {
        // A port without a path compares unequal to any device, so it needs no check of its own.
        if (ports.DevicePath(PortName(port)) == device)
            return port;
    }
    return std::nullopt;
}

std::optional<int> AssignWizardPort(const QString& programFolder, const std::string& device,
                                    const std::vector<int>& registeredPorts,
                                    const std::vector<std::string>& workingDevices)
{
    if (!FitsOnALine(device))
        return std::nullopt;
    const std::optional<int> port =
        FreePort(PortMap::Load(programFolder), registeredPorts, workingDevices);
    if (!port)
        return std::nullopt;

    const QString path = programFolder + QLatin1String(PortMap::kFileName);
    QByteArray text = ReadWholeFile(path);
    // Without the line end the new entry would be glued to the last line of the file.
    if (!text.isEmpty() && !text.endsWith('\n'))
        text.append('\n');
    // An older line for the same port can stay, because the last line for a port holds.
    text.append(QByteArray::fromStdString(PortName(*port) + " = " + device + "\n"));
    if (!WriteFileAtomically(path, text))
        return std::nullopt;
    // The receiver reads only the start of a long file: make sure it sees the line.
    if (PortMap::Load(programFolder).DevicePath(PortName(*port)) != device)
        return std::nullopt;
    return port;
}
