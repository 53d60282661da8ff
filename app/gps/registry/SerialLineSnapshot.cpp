#include "gps/registry/SerialLineSnapshot.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <utility>

SerialLineSnapshot::SerialLineSnapshot(const std::string& device)
    : saved_(std::make_unique<termios>())
{
    UniqueFd fd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.IsOpen() && ::tcgetattr(fd.Get(), saved_.get()) == 0)
        fd_ = std::move(fd);
}

SerialLineSnapshot::~SerialLineSnapshot()
{
    if (!fd_.IsOpen())
        return;
    // The probe's port made the terminal exclusive; that outlives its close
    // while this descriptor stays open.
    ::ioctl(fd_.Get(), TIOCNXCL);
    ::tcsetattr(fd_.Get(), TCSANOW, saved_.get());
}
