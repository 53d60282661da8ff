#include "gps/receiver/PortMap.h"

#include "common/SetAside.h"

#include <QFile>
#include <charconv>

namespace {

std::string_view Trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool StartsWithCom(std::string_view name)
{
    if (name.size() < 3)
        return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    return upper(name[0]) == 'C' && upper(name[1]) == 'O' && upper(name[2]) == 'M';
}

} // namespace

PortMap PortMap::Load(const QString& programFolder)
{
    QFile file(programFolder + QLatin1String(kFileName));
    if (SetAsideDamagedConf(file.fileName()) || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.read(kMaxFileSize);
    return Parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

PortMap PortMap::Parse(std::string_view text)
{
    PortMap map;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::optional<int> port = PortNumber(Trimmed(line.substr(0, equals)));
        const std::string_view device = Trimmed(line.substr(equals + 1));
        if (port && !device.empty() && device.front() == '/')
            map.Set(*port, std::string(device));
    }
    return map;
}

std::optional<int> PortMap::PortNumber(std::string_view name)
{
    if (!StartsWithCom(name))
        return std::nullopt;
    name.remove_prefix(3);
    if (!name.empty() && name.back() == ':')
        name.remove_suffix(1);
    if (name.empty() || name.front() < '1' || name.front() > '9')
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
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
