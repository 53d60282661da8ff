#pragma once

#include "mapupdate/DownloadResult.h"
#include "mapupdate/MapServer.h"
#include "sheet/SheetFiles.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class DownloadCancel;
class DownloadProgress;

// The product waits 100 s for data before it gives a fetch up.
inline constexpr int kMapServerReceiveTimeoutMs = 100000;
// No sheet file is larger than the sheet reader accepts.
inline constexpr long long kMaxMapFileBytes = static_cast<long long>(kelda::kMaxSheetFileBytes);

struct DownloadOptions
{
    DownloadProgress* progress = nullptr; // told about this file, or nobody
    int fileIndex = 0;                    // 1 to 4 within a sheet's files
    int receiveTimeoutMs = kMapServerReceiveTimeoutMs;
    DownloadCancel* cancel = nullptr;
    long long maxBytes = kMaxMapFileBytes; // a longer body is refused before any byte is written
};

struct HttpUrl
{
    std::string server;
    std::string objectPath; // from the first slash after the server, unchanged
    int port = 80;
};

// Splits "http://server[:port]/path"; nothing for another scheme, an empty
// server or a bad port.
std::optional<HttpUrl> SplitHttpUrl(std::string_view url);

// A Content-Length value: decimal digits only, above 0 and at most maxBytes.
std::optional<long long> ParseContentLength(std::string_view value, long long maxBytes);

// Temporary name a fetch writes to before the file is complete.
std::filesystem::path PartialFilePath(const std::filesystem::path& target);

// Fetches http://host[:port]/serverPath/fileName into mapFolder/fileName.
// Only a complete 2xx body replaces the local file: the body goes to a
// temporary file beside it, which is renamed over the target on DL_OK and
// removed on every failure, so an older copy survives a failed fetch.
DownloadResult DownloadMapFile(const MapServer& server, std::string_view serverPath,
                               std::string_view fileName, const std::filesystem::path& mapFolder,
                               const DownloadOptions& options = {});
