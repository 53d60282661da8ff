#pragma once

#include <filesystem>
#include <string>

// Where the map server lives. Read from the program folder's Conf/ so a
// user can point the program at another server without rebuilding it.
struct MapServer
{
    static constexpr const char* kDefaultHost = "127.0.0.1";
    static constexpr int kDefaultPort = 8009;

    std::string host = kDefaultHost;
    int port = kDefaultPort;
};

// The settings file, "Conf/MapServer.conf" under the program folder.
std::filesystem::path MapServerSettingPath(const std::filesystem::path& programFolder);

// Lines "host=NAME" and "port=NUMBER"; '#' starts a comment. A missing file
// or an unusable value leaves the default of that field.
MapServer ReadMapServerSetting(const std::filesystem::path& programFolder);
