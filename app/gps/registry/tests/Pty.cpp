/*
 * Opens the master side of a pseudo-terminal and keeps the path of its other side, while Talk()
 * feeds the master from a thread. The destructor stops and joins that thread before it closes the
 * descriptor, because the loop writes to it until then.
 */
#include "Pty.h"

#include <chrono>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

Pty::Pty()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        return;
    char name[128];
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        // IsOpen() and the destructor both go by this value, so the closed descriptor is not
        // closed twice.
        master_ = -1;
        return;
    }
    path_ = name;
}

Pty::~Pty()
{
    stop_ = true;
    if (talker_.joinable())
        talker_.join();
    if (master_ >= 0)
        ::close(master_);
}

void Pty::Talk(std::string text)
{
    talker_ = std::thread([this, text = std::move(text)] {
        while (!stop_) {
            // Nobody may be listening: a full or closed line just drops the text.
            [[maybe_unused]] const ssize_t written = ::write(master_, text.data(), text.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}
