#include "mapupdate/DownloadCancel.h"

#include <sys/socket.h>

void DownloadCancel::Cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

bool DownloadCancel::Attach(int socket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cancelled)
        return false;
    m_socket = socket;
    return true;
}

void DownloadCancel::Detach(int socket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_socket == socket)
        m_socket = -1;
}
