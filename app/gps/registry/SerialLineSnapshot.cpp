#include "gps/registry/SerialLineSnapshot.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

SerialLineSnapshot::SerialLineSnapshot(const std::string& device)
    : saved_(std::make_unique<termios>())
{
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0 && ::tcgetattr(fd_, saved_.get()) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

SerialLineSnapshot::~SerialLineSnapshot()
{
    if (fd_ < 0)
        return;
    // The probe's port made the terminal exclusive; that outlives its close
    // while this descriptor stays open.
    ::ioctl(fd_, TIOCNXCL);
    ::tcsetattr(fd_, TCSANOW, saved_.get());
    ::close(fd_);
}
