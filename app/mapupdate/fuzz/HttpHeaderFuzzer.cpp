// A response header as the server sends it: the status line and every field
// lookup must stay inside the header, and a Content-Length is taken only as
// digits within the limit.

#include "mapupdate/DownloadMapFile.h"
#include "mapupdate/HttpSocket.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader keeps at most one buffer of header bytes.
    const std::string_view header(reinterpret_cast<const char*>(data),
                                  std::min<std::size_t>(size, CHttpSocket::kBufferSize));
    const int status = ParseStatusCode(header);
    if (status < 0 || status > 999)
        std::abort();
    for (std::string_view name : {"Content-Length", "Transfer-Encoding", "X"}) {
        const auto value = FindHeaderField(header, name);
        if (!value)
            continue;
        if (value->data() < header.data() ||
            value->data() + value->size() > header.data() + header.size())
            std::abort();
        const auto length = ParseContentLength(*value, kMaxMapFileBytes);
        if (length && (*length <= 0 || *length > kMaxMapFileBytes))
            std::abort();
    }
    return 0;
}
