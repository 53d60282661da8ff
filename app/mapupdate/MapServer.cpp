/*
 * Starts from the built-in host and port and replaces a field only when the settings file gives it
 * a value that passes its check. A bad host therefore costs nothing but the host, and the port is
 * judged on its own.
 */
#include "mapupdate/MapServer.h"

#include "common/KeyValueFile.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

// A host goes into the URL and the Host line as it stands: it must be one
// plain name or address.
bool IsUsableHost(std::string_view host)
{
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned value matters for bytes above 0x7f: as a signed char they would compare
        // below the space and be refused. Barring ':' also shuts out "name:8009"; the port has its
        // own key.
        return u > ' ' && u != 0x7f && c != '/' && c != ':' && c != '@' && c != '?' && c != '#';
    });
}

} // namespace

std::filesystem::path MapServerSettingPath(const std::filesystem::path& programFolder)
{
    return programFolder / "Conf" / "MapServer.conf";
}

MapServer ReadMapServerSetting(const std::filesystem::path& programFolder)
{
    MapServer server;
    const std::filesystem::path path = MapServerSettingPath(programFolder);
    for (const auto& [key, text] : ReadKeyValueFile(QString::fromStdU16String(path.u16string()))) {
        const std::string value = text.toStdString();
        if (key == QLatin1String("host") && IsUsableHost(value)) {
            server.host = value;
        } else if (key == QLatin1String("port")) {
            int port = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), port);
            // The number must use up the whole value, so "8009x" is refused; "70000" parses but
            // fails the range, and the port keeps its earlier value.
            if (error == std::errc() && end == value.data() + value.size() && port > 0 &&
                port <= 65535)
                server.port = port;
        }
    }
    return server;
}
