#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

class PortMap;

// The wizard offers the ports COM1 to COM12.
constexpr int kWizardPortCount = 12;

// The lowest wizard port that leads to `device` in the port map.
std::optional<int> WizardPortOf(const PortMap& ports, const std::string& device);

// Gives `device` a wizard port in the port map file of `programFolder`, for a
// device found outside the ports COM1 to COM12 lead to. Takes no port a
// registered device uses; prefers ports whose device does not exist, then
// ports whose device is no working serial port. The number, or nullopt when
// every port is taken or the file cannot be written.
std::optional<int> AssignWizardPort(const QString& programFolder, const std::string& device,
                                    const std::vector<int>& registeredPorts,
                                    const std::vector<std::string>& workingDevices);
