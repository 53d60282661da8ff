#pragma once

// Owns one open file descriptor and closes it exactly once: when it is destroyed, reset or
// closed, never after its number was moved away or released.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

    // Closes the descriptor held, if any. False when close reported an error; the number is
    // free either way (POSIX releases it even then), so it is never closed again.
    bool Close() noexcept;
    // Closes the descriptor held and takes `fd` instead.
    void Reset(int fd = -1) noexcept;
    // Gives up ownership without closing; -1 when nothing was held.
    int Release() noexcept;

private:
    int fd_ = -1;
};
