#include "mapupdate/MapServer.h"

#include "common/SetAside.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <string_view>

namespace {

std::string_view Trim(std::string_view text)
{
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A host goes into the URL and the Host line as it stands: it must be one
// plain name or address.
bool IsUsableHost(std::string_view host)
{
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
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
    if (SetAsideDamagedConf(QString::fromStdU16String(path.u16string())))
        return server;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line.erase(std::min(line.find('#'), line.size()));
        const std::string_view text = Trim(line);
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = Trim(text.substr(0, equals));
        const std::string_view value = Trim(text.substr(equals + 1));
        if (key == "host" && IsUsableHost(value)) {
            server.host = std::string(value);
        } else if (key == "port") {
            int port = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), port);
            if (error == std::errc() && end == value.data() + value.size() && port > 0 &&
                port <= 65535)
                server.port = port;
        }
    }
    return server;
}
