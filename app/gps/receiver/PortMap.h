#pragma once

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Where each serial port of the device registry ("COM1:" .. "COM12:") lives on
// this system. Port n is /dev/ttyS<n-1> unless the program folder's
// "Conf/comports.conf" points it elsewhere, one port a line:
//
//     # a USB receiver and a replayed log
//     COM3 = /dev/ttyUSB0
//     COM7 = /dev/pts/4
//
// The settings file rules hold (common/KeyValueFile.h: "#" starts a comment);
// a line that does not name a port and an absolute device path is ignored.
class PortMap
{
public:
    static constexpr const char* kFileName = "Conf/comports.conf";
    static constexpr int kMaxPortNumber = 256;
    // The map of the program folder; the defaults alone when its file is
    // missing or unreadable.
    static PortMap Load(const QString& programFolder);
    static PortMap Parse(std::string_view text);

    // n for "COMn" or "COMn:" with n in 1..kMaxPortNumber; nullopt otherwise.
    static std::optional<int> PortNumber(std::string_view name);

    void Set(int port, std::string devicePath);
    // The device of a port name; nullopt when the name is no serial port.
    std::optional<std::string> DevicePath(std::string_view portName) const;

private:
    std::map<int, std::string> devices_;
};
