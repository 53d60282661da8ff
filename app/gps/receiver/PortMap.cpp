/*
 * Translates registry port names into device paths. Load and Parse both turn their input into
 * key/value entries, and FromEntries keeps the usable ones as overrides; DevicePath consults these
 * before falling back to the numbered default. PortNumber interprets names for both directions, so
 * "com3" in the file and "COM3:" in a lookup meet at key 3.
 */
#include "gps/receiver/PortMap.h"

#include "common/KeyValueFile.h"

#include <charconv>

namespace {

bool StartsWithCom(std::string_view name)
{
    if (name.size() < 3)
        return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    return upper(name[0]) == 'C' && upper(name[1]) == 'O' && upper(name[2]) == 'M';
}

PortMap FromEntries(const KeyValueEntries& entries)
{
    PortMap map;
    for (const auto& [key, value] : entries) {
        const std::optional<int> port = PortMap::PortNumber(key.toStdString());
        const std::string device = value.toStdString();
        if (port && !device.empty() && device.front() == '/')
            map.Set(*port, device);
    }
    return map;
}

} // namespace

PortMap PortMap::Load(const QString& programFolder)
{
    // The file name is appended as it is, so programFolder must end in a slash.
    return FromEntries(ReadKeyValueFile(programFolder + QLatin1String(kFileName)));
}

PortMap PortMap::Parse(std::string_view text)
{
    return FromEntries(ParseKeyValueText(QByteArrayView(text.data(), qsizetype(text.size()))));
}

std::optional<int> PortMap::PortNumber(std::string_view name)
{
    if (!StartsWithCom(name))
        return std::nullopt;
    name.remove_prefix(3);
    if (!name.empty() && name.back() == ':')
        name.remove_suffix(1);
    // Demanding 1 to 9 first rules out port 0, signs and leading zeros such as "COM01".
    if (name.empty() || name.front() < '1' || name.front() > '9')
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // Digits must reach the end, so "COM3x" fails; a number too large for an int is reported
    // through error.
    if (error != std::errc{} || end != name.data() + name.size() || number > kMaxPortNumber)
        return std::nullopt;
    return number;
}

void PortMap::Set(int port, std::string devicePath)
{
    devices_[port] = std::move(devicePath);
}

std::optional<std::string> PortMap::DevicePath(std::string_view portName) const
{
    const std::optional<int> port = PortNumber(portName);
    if (!port)
        return std::nullopt;
    const auto mapped = devices_.find(*port);
    if (mapped != devices_.end())
        return mapped->second;
    return "/dev/ttyS" + std::to_string(*port - 1);
}
