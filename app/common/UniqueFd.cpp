/*
 * Moves, closes and replaces an owned descriptor, with Close and Reset built on Release.
 */
#include "common/UniqueFd.h"

#include <cerrno>
#include <unistd.h>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

bool UniqueFd::Close() noexcept
{
    if (fd_ < 0)
        return true;
    // Released first, so `fd_` is already -1 whatever close returns.
    const int fd = Release();
    return ::close(fd) == 0 || errno == EINTR;
}

void UniqueFd::Reset(int fd) noexcept
{
    // `fd` must not be the number already held, which is closed here.
    Close();
    fd_ = fd;
}

int UniqueFd::Release() noexcept
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}
