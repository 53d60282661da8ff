/*
 * Fetches one file over HTTP into the map folder. DownloadMapFile builds the URL, lets CHttpSocket
 * send the request and read the header, and opens a PartialFile only once status and length are
 * accepted. The body is then copied piece by piece with progress reports, and Commit gives the
 * file its final name. Every early return relies on destructors to close the socket and delete the
 * partial file.
 */
#include "mapupdate/DownloadMapFile.h"

#include "mapupdate/DownloadProgress.h"
#include "mapupdate/HttpSocket.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace {

constexpr int kPieceSize = 1024;
constexpr std::size_t kContentLengthSize = 30;

// A local file name must stay inside the map folder.
bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == name.npos;
}

} // namespace

std::optional<long long> ParseContentLength(std::string_view value, long long maxBytes)
{
    // On its own from_chars would accept "-5" and would stop at the space in "12 34" without an
    // error; the digit check refuses both.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    long long length = 0;
    const std::from_chars_result parsed =
        std::from_chars(value.data(), value.data() + value.size(), length);
    // A number too large for long long is reported through ec.
    if (parsed.ec != std::errc() || length <= 0 || length > maxBytes)
        return std::nullopt;
    return length;
}

namespace {

// Owns the temporary file from opening to the end: unless Commit has renamed it, the destructor
// deletes it.
class PartialFile
{
public:
    explicit PartialFile(std::filesystem::path target)
        : target_(std::move(target)), partial_(PartialFilePath(target_))
    {
        file_ = std::fopen(partial_.c_str(), "wb");
    }
    ~PartialFile() { Discard(); }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Must be checked first, as Write and Commit use the handle without testing it.
    bool IsOpen() const { return file_ != nullptr; }
    bool Write(const char* data, std::size_t size)
    {
        return std::fwrite(data, 1, size, file_) == size;
    }
    // Flushes the whole body to disk and puts it in the target's place.
    bool Commit()
    {
        // fflush comes first because fsync covers only what has left the stdio buffer. Both
        // precede the rename, so the target's name is not given to data that may still be
        // unwritten.
        bool ok = std::fflush(file_) == 0 && ::fsync(fileno(file_)) == 0;
        // fclose stands on the left of && so that it runs even after a failed flush.
        ok = std::fclose(file_) == 0 && ok;
        // Keeps Discard from closing the handle a second time.
        file_ = nullptr;
        std::error_code error;
        if (ok)
            std::filesystem::rename(partial_, target_, error);
        return ok && !error;
    }

private:
    void Discard()
    {
        if (file_ != nullptr)
            std::fclose(file_);
        file_ = nullptr;
        std::error_code error;
        // After a successful Commit the partial name no longer exists and this removes nothing;
        // the error is ignored on purpose of clean-up.
        std::filesystem::remove(partial_, error);
    }

    // Has to stay declared before partial_, whose initialiser reads it.
    std::filesystem::path target_;
    std::filesystem::path partial_;
    std::FILE* file_ = nullptr;
};

} // namespace

std::optional<HttpUrl> SplitHttpUrl(std::string_view url)
{
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    url.remove_prefix(scheme.size());
    const std::size_t slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    HttpUrl result;
    result.objectPath = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view portText = authority.substr(colon + 1);
        int port = 0;
        const auto [end, error] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The end check refuses "80x", of which from_chars would take the 80; an empty port is an
        // error by itself.
        if (error != std::errc() || end != portText.data() + portText.size() || port <= 0 ||
            port > 65535)
            return std::nullopt;
        result.port = port;
        authority = authority.substr(0, colon);
    }
    if (authority.empty())
        return std::nullopt;
    result.server = std::string(authority);
    return result;
}

std::filesystem::path PartialFilePath(const std::filesystem::path& target)
{
    std::filesystem::path partial = target;
    // += extends the file name where /= would add a folder level. The partial file thus lies
    // beside its target, and the rename stays within one folder.
    partial += ".part";
    return partial;
}

DownloadResult DownloadMapFile(const MapServer& server, std::string_view serverPath,
                               std::string_view fileName, const std::filesystem::path& mapFolder,
                               const DownloadOptions& options)
{
    if (!IsPlainFileName(fileName))
        return DL_FAILED;
    std::string url = "http://" + server.host;
    if (server.port != CHttpSocket::kDefaultPort)
        url += ":" + std::to_string(server.port);
    url.append("/").append(serverPath).append("/").append(fileName);
    // Splitting the joined text again refuses an empty host or a port outside 1 to 65535 before
    // any socket exists.
    const std::optional<HttpUrl> target = SplitHttpUrl(url);
    if (!target)
        return DL_FAILED;

    CHttpSocket http;
    // Has to come before Open, which registers the new socket with the cancel object.
    http.SetCancel(options.cancel);
    if (!http.Open() || !http.Connect(target->server.c_str(), target->port))
        return DL_FAILED;
    http.BuildGetRequest(target->server, target->objectPath);
    if (!http.SetReceiveTimeout(options.receiveTimeoutMs) || !http.SendRequest())
        return DL_FAILED;

    // A header cut off by its buffer would leave header bytes in the body.
    if (!http.HeaderComplete())
        return DL_FAILED;
    const int status = http.GetStatusCode();
    if (status == 404)
        return DL_NOT_FOUND;
    // An error page must never be stored as a map or catalogue file.
    if (status < 200 || status > 299)
        return DL_FAILED;

    char lengthText[kContentLengthSize] = {};
    // The result is the full length of the value even if the buffer cut it, so 30 or more means
    // truncated. A reply without the field gives -1 and fails as well.
    const int lengthSize = http.GetHeaderValue("Content-Length", lengthText, sizeof lengthText);
    if (lengthSize < 0 || lengthSize >= static_cast<int>(sizeof lengthText))
        return DL_FAILED;
    const std::optional<long long> length = ParseContentLength(lengthText, options.maxBytes);
    if (!length)
        return DL_FAILED;
    const long long contentLength = *length;

    std::error_code error;
    std::filesystem::create_directories(mapFolder, error);
    if (error)
        return DL_FAILED;
    PartialFile file(mapFolder / std::string(fileName));
    if (!file.IsOpen())
        return DL_FAILED;

    DownloadProgress* progress = options.progress;
    if (progress != nullptr)
        progress->SetRange(DownloadProgress::kRange);

    char piece[kPieceSize];
    long long total = 0;
    while (total < contentLength) {
        // The connection may stay open after the body, so the loop ends by count and never asks
        // for more than is left. A body of 2500 bytes is read in pieces of at most 1024, 1024 and
        // 452 if each receive fills its request.
        const long long wanted = std::min<long long>(kPieceSize, contentLength - total);
        const int got = http.Receive(piece, static_cast<int>(wanted));
        // Bytes are still owed here, so an end of stream is a failure. A shutdown by
        // DownloadCancel can surface as this result too.
        if (got == 0)
            return DL_SERVER_CLOSED;
        if (got < 0)
            return DL_RECEIVE_FAILED;
        if (!file.Write(piece, static_cast<std::size_t>(got)))
            return DL_FAILED;
        total += got;
        if (progress != nullptr) {
            // 1024 of 3000 bytes gives 341.33, reported as 341; the last piece gives 1000.
            const double perMille = static_cast<double>(total) * DownloadProgress::kRange /
                                    static_cast<double>(contentLength);
            progress->SetProgress(static_cast<int>(perMille), options.fileIndex);
        }
    }
    http.Close();
    return file.Commit() ? DL_OK : DL_FAILED;
}
