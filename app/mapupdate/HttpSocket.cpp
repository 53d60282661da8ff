/*
 * Carries out an HTTP GET over a blocking IPv4 socket. The order is Open, Connect, BuildGetRequest
 * and SendRequest, which also reads the response header; after that the header can be queried and
 * Receive delivers the body. Request and header live in fixed member buffers, and the free
 * functions parse views of the header without copying it. From Open to Close the socket is
 * registered with the cancel object, if one is set.
 */
#include "mapupdate/HttpSocket.h"

#include "mapupdate/DownloadCancel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <utility>

namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

bool LookUpTcpProtocol(int& protocol)
{
    protoent entry{};
    protoent* found = nullptr;
    char buffer[1024];
    // The reentrant form keeps its result in the local buffer, so fetches on several threads do
    // not share it. A missing entry can return 0 with a null result, hence both checks.
    if (::getprotobyname_r("tcp", &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr)
        return false;
    protocol = found->p_proto;
    return true;
}

bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold, so both
               // sides are cast first.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view TrimBlanks(std::string_view text)
{
    const std::size_t begin = text.find_first_not_of(" \t");
    // An empty view at the end of the text, so that its data pointer stays valid for the copy in
    // GetHeaderValue.
    if (begin == std::string_view::npos)
        return text.substr(text.size());
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

} // namespace

int ParseStatusCode(std::string_view header)
{
    int code = 0;
    // In "HTTP/1.1 404" the code follows nine characters, at positions 9 to 11. A header too short
    // or without a digit there gives 0.
    for (std::size_t i = 9; i < 12 && i < header.size(); ++i) {
        const char c = header[i];
        if (c < '0' || c > '9')
            break;
        code = code * 10 + (c - '0');
    }
    return code;
}

// The view returned points into header and lives only as long as that buffer. If a field occurs
// twice, the first one counts.
std::optional<std::string_view> FindHeaderField(std::string_view header, std::string_view name)
{
    // The status line comes first; every field after it is "name:" at the start of its line.
    std::size_t lineStart = header.find("\r\n");
    while (lineStart != std::string_view::npos) {
        lineStart += 2;
        const std::size_t lineEnd = header.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = header.substr(lineStart, lineEnd - lineStart);
        // The empty line ends the header, so nothing behind it is taken for a field.
        if (line.empty())
            return std::nullopt;
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && SameLetters(line.substr(0, colon), name))
            return TrimBlanks(line.substr(colon + 1));
        // Left on the line break itself; the next round steps over its two characters.
        lineStart = lineEnd;
    }
    return std::nullopt;
}

CHttpSocket::CHttpSocket()
{
    std::memset(request_, 0, sizeof request_);
    std::memset(header_, 0, sizeof header_);
}

CHttpSocket::~CHttpSocket()
{
    Close();
}

bool CHttpSocket::Open()
{
    if (connected_)
        return false;
    // A socket left from an earlier Open is replaced, not leaked.
    Close();
    int protocol = 0;
    if (!LookUpTcpProtocol(protocol))
        return false;
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol));
    // Attach refuses once the fetch is cancelled. The descriptor is still held by the local fd
    // then, which closes it on return.
    if (!fd.IsOpen() || (cancel_ != nullptr && !cancel_->Attach(fd.Get())))
        return false;
    socket_ = std::move(fd);
    return true;
}

bool CHttpSocket::Connect(const char* host, int port)
{
    if (host == nullptr || *host == '\0')
        return false;
    // Close gives up the socket as well, so connecting again needs a new Open first.
    if (connected_)
        Close();
    if (!socket_.IsOpen())
        return false;
    port_ = port;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &addresses) != 0 || addresses == nullptr)
        return false;
    sockaddr_in address{};
    // The hints admit only AF_INET results, so the address has the size of a sockaddr_in. The
    // first result is used, and it is copied before the list is freed.
    std::memcpy(&address, addresses->ai_addr, sizeof address);
    ::freeaddrinfo(addresses);
    address.sin_port = htons(static_cast<std::uint16_t>(port));

    int rc = 0;
    do {
        rc = ::connect(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return false;
    connected_ = true;
    return true;
}

std::string_view CHttpSocket::BuildGetRequest(std::string_view host, std::string_view path)
{
    std::memset(request_, 0, sizeof request_);
    std::string text;
    text.reserve(256);
    text.append("GET ").append(path).append(" HTTP/1.1\r\n");
    text.append("Host:").append(host).append("\r\n");
    text.append("Accept:*/*\r\n");
    text.append("User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n");
    text.append("Connection:Keep-Alive\r\n");
    text.append("\r\n");
    // Leaves at least one zero byte at the end, because SendRequest measures the request with
    // strlen.
    const std::size_t length = std::min(text.size(), sizeof request_ - 1);
    std::memcpy(request_, text.data(), length);
    return {request_, length};
}

bool CHttpSocket::SetReceiveTimeout(int milliseconds)
{
    if (!socket_.IsOpen() || milliseconds < 0)
        return false;
    // 1500 ms becomes 1 s and 500000 us. A value of 0 turns the time-out off, and receives then
    // block without limit.
    timeval timeout{};
    timeout.tv_sec = milliseconds / 1000;
    timeout.tv_usec = (milliseconds % 1000) * 1000;
    return ::setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0;
}

bool CHttpSocket::SendRequest()
{
    if (!connected_)
        return false;
    const char* data = request_;
    std::size_t remaining = std::strlen(request_);
    while (remaining > 0) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a
        // SIGPIPE, which would end the process. send may take only part of the data, hence the
        // loop.
        const ssize_t sent = ::send(socket_.Get(), data, remaining, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        remaining -= static_cast<std::size_t>(sent);
    }
    // The outcome is not part of the return value; callers ask HeaderComplete whether the whole
    // header arrived.
    ReadHeader();
    return true;
}

void CHttpSocket::ReadHeader()
{
    if (headerRead_)
        return;
    int stored = 0;
    while (stored < kBufferSize) {
        // Reads single bytes so that nothing beyond the blank line is consumed and the first
        // Receive starts exactly at the body.
        const ssize_t got = ::recv(socket_.Get(), header_ + stored, 1, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        ++stored;
        if (stored >= 4 && std::string_view(header_ + stored - 4, 4) == kHeaderEnd) {
            headerComplete_ = true;
            break;
        }
    }
    // Also reached when the buffer is full or the receive ended early; the bytes so far are kept,
    // but headerComplete_ is not set.
    headerLength_ = stored;
    headerRead_ = true;
}

int CHttpSocket::Receive(char* buffer, int size)
{
    if (!connected_)
        return 0;
    if (buffer == nullptr || size <= 0)
        return -1;
    ssize_t got = 0;
    do {
        got = ::recv(socket_.Get(), buffer, static_cast<std::size_t>(size), 0);
    } while (got < 0 && errno == EINTR);
    // End of stream and error both close the socket, so a later call returns 0 from the check at
    // the top, even after a -1.
    if (got <= 0) {
        Close();
        return got == 0 ? 0 : -1;
    }
    return static_cast<int>(got);
}

std::string_view CHttpSocket::Header() const
{
    if (!headerRead_)
        return {};
    return {header_, static_cast<std::size_t>(headerLength_)};
}

int CHttpSocket::GetStatusCode() const
{
    // -1 means no header has been read yet, while 0 means one without a readable code.
    return headerRead_ ? ParseStatusCode(Header()) : -1;
}

int CHttpSocket::GetHeaderValue(std::string_view name, char* outText, std::size_t outSize) const
{
    if (!headerRead_ || name.empty())
        return -1;
    const std::optional<std::string_view> value = FindHeaderField(Header(), name);
    if (!value)
        return -1;
    if (outText != nullptr && outSize > 0) {
        // Copies what fits but returns the full length, so a result of outSize or more tells the
        // caller the text was cut: "1048576" with outSize 4 stores "104" and returns 7.
        const std::size_t copied = std::min(value->size(), outSize - 1);
        std::memcpy(outText, value->data(), copied);
        outText[copied] = '\0';
    }
    return static_cast<int>(value->size());
}

bool CHttpSocket::Close()
{
    // Detach comes before the close, while the descriptor number still belongs to this socket.
    if (socket_.IsOpen() && cancel_ != nullptr)
        cancel_->Detach(socket_.Get());
    connected_ = false;
    return socket_.Close();
}
