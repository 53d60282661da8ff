#pragma once

#include "common/UniqueFd.h"

#include <cstddef>
#include <optional>
#include <string_view>

class DownloadCancel;

// The value of the first field whose name, at the start of a header line, is
// name in any letter case; blanks around the value are dropped. Nothing when
// no such complete line is there.
// "HTTP/1.1 200 OK": the decimal number in bytes 10 to 12; its digits up to
// the first other character, 0 for none.
int ParseStatusCode(std::string_view header);
std::optional<std::string_view> FindHeaderField(std::string_view header, std::string_view name);

// A minimal HTTP/1.1 client connection on a blocking TCP socket: one GET per
// object, the response header read byte by byte so that no body byte is
// consumed with it, and the body handed out by Receive.
class CHttpSocket
{
public:
    static constexpr int kBufferSize = 1024;
    static constexpr int kDefaultPort = 80;

    CHttpSocket();
    ~CHttpSocket();
    CHttpSocket(const CHttpSocket&) = delete;
    CHttpSocket& operator=(const CHttpSocket&) = delete;

    // Stops this connection when the token is cancelled. Set before Open.
    void SetCancel(DownloadCancel* cancel) { cancel_ = cancel; }

    bool Open();
    bool Connect(const char* host, int port);
    // Fills the request buffer; the view stays valid until the next build.
    std::string_view BuildGetRequest(std::string_view host, std::string_view path);
    bool SetReceiveTimeout(int milliseconds);
    bool SendRequest();
    // Bytes received (> 0), 0 when the peer has closed, -1 on an error or the
    // receive time-out; on 0 or -1 the connection is closed.
    int Receive(char* buffer, int size);
    int GetStatusCode() const;
    // Copies the value of the first field called name (cut to outSize - 1
    // characters, NUL-terminated); returns its full length, or -1.
    int GetHeaderValue(std::string_view name, char* outText, std::size_t outSize) const;
    bool Close();

    bool IsConnected() const { return connected_; }
    int Port() const { return port_; }
    std::string_view Request() const { return request_; }
    // The header as stored, and whether it ended with its blank line inside
    // the buffer. A header that did not is not a usable response.
    std::string_view Header() const;
    bool HeaderComplete() const { return headerComplete_; }

private:
    void ReadHeader();

    UniqueFd socket_;
    int port_ = kDefaultPort;
    bool connected_ = false;
    char request_[kBufferSize];
    char header_[kBufferSize];
    int headerLength_ = -1;
    bool headerRead_ = false;
    bool headerComplete_ = false;
    DownloadCancel* cancel_ = nullptr;
};
