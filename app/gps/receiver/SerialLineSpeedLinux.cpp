#include "gps/receiver/SerialLineSpeed.h"

// termios2 takes any rate; its header clashes with <termios.h>, so this file
// uses the kernel's definitions alone.
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetSerialLineSpeed(int fd, int baud)
{
    if (baud <= 0)
        return false;
    struct termios2 settings
    {
    };
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = static_cast<speed_t>(baud);
    settings.c_ospeed = static_cast<speed_t>(baud);
    if (ioctl(fd, TCSETS2, &settings) != 0)
        return false;
    struct termios2 applied
    {
    };
    return ioctl(fd, TCGETS2, &applied) == 0 && applied.c_ospeed == static_cast<speed_t>(baud);
}
