/*
 * Opens a terminal device through the port map, takes it exclusively, sets it to raw mode and
 * reads from it without waiting. Open installs the descriptor before Configure, which works on
 * fd_, and raises open_ only when everything has succeeded. BytesWaiting and Read report failure
 * as 0, so a caller sees a lost device as silence.
 */
#include "gps/receiver/SerialPort.h"

#include "common/UserPrompts.h"
#include "gps/receiver/SerialLineSpeed.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

bool DataBitsFlag(int dataBits, tcflag_t& flag)
{
    switch (dataBits) {
    case 5:
        flag = CS5;
        return true;
    case 6:
        flag = CS6;
        return true;
    case 7:
        flag = CS7;
        return true;
    case 8:
        flag = CS8;
        return true;
    default:
        return false;
    }
}

// CMSPAR makes the parity bit constant: with PARODD it is 1 (mark), without it 0 (space).
tcflag_t ParityFlags(SerialParity parity)
{
    switch (parity) {
    case SerialParity::None:
        return 0;
    case SerialParity::Odd:
        return PARENB | PARODD;
    case SerialParity::Even:
        return PARENB;
    case SerialParity::Mark:
        return PARENB | PARODD | CMSPAR;
    case SerialParity::Space:
        return PARENB | CMSPAR;
    }
    return 0;
}

} // namespace

SerialPort::SerialPort(PortMap ports, UserPrompts& prompts)
    : ports_(std::move(ports)), prompts_(prompts)
{
}

SerialPort::~SerialPort()
{
    Close();
}

bool SerialPort::Open(std::string name, int baud, int dataBits, SerialParity parity,
                      SerialStopBits stopBits)
{
    if (open_) {
        prompts_.Message(QStringLiteral("串口已打开或未找到!"));
        return false;
    }
    // Normalised so that Name() carries the colon: "COM3" is stored as "COM3:".
    if (name.empty() || name.back() != ':')
        name += ':';
    const std::optional<std::string> device = ports_.DevicePath(name);
    if (!device)
        return false;

    // Never becomes our controlling terminal, never blocks on carrier detect.
    UniqueFd fd(::open(device->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // Exclusive: a lock that cooperating programs honour, and the terminal's
    // own bar on further opens.
    if (!fd.IsOpen() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
        ::ioctl(fd.Get(), TIOCEXCL) != 0)
        return false;
    // Until here the descriptor was local, so the failures above leave the members untouched. From
    // here a failure has to undo them.
    fd_ = std::move(fd);
    name_ = std::move(name);
    if (!Configure(baud, dataBits, parity, stopBits)) {
        fd_.Close();
        name_.clear();
        return false;
    }
    ::tcflush(fd_.Get(), TCIOFLUSH);
    open_ = true;
    return true;
}

bool SerialPort::Configure(int baud, int dataBits, SerialParity parity, SerialStopBits stopBits)
{
    tcflag_t sizeFlag = 0;
    // termios has a single stop-bit flag, CSTOPB, for one or two bits, so one and a half cannot be
    // expressed.
    if (!DataBitsFlag(dataBits, sizeFlag) || stopBits == SerialStopBits::OnePointFive)
        return false;

    termios settings{};
    if (::tcgetattr(fd_.Get(), &settings) != 0)
        return false;
    // Raw bytes: no line editing, echo, CR/LF translation or flow control, which
    // a terminal applies by default and which would alter or answer the data.
    ::cfmakeraw(&settings);
    // The old bits must go before new ones are set, because CSIZE is a field of several bits:
    // cfmakeraw leaves CS8 there, and OR-ing CS7 onto it would still give CS8.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    settings.c_cflag |= sizeFlag | ParityFlags(parity) | CLOCAL | CREAD;
    if (stopBits == SerialStopBits::Two)
        settings.c_cflag |= CSTOPB;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // Raw mode has cleared PARMRK, so unless IGNPAR is set a byte with wrong parity arrives as a
    // zero byte.
    if (parity != SerialParity::None)
        settings.c_iflag |= INPCK;
    // A read returns at once with what is there.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_.Get(), TCSANOW, &settings) != 0)
        return false;

    // tcsetattr succeeds when any part was applied: check the part that matters.
    termios applied{};
    if (::tcgetattr(fd_.Get(), &applied) != 0 || (applied.c_cflag & (CSIZE | PARENB | CSTOPB)) !=
                                                     (settings.c_cflag & (CSIZE | PARENB | CSTOPB)))
        return false;
    // Comes last because tcsetattr also writes the speed held in its settings and would replace
    // this one. The call reads the current settings back first, so the flags set above survive.
    return SetSerialLineSpeed(fd_.Get(), baud);
}

void SerialPort::Close()
{
    // Makes repeated calls harmless, such as the destructor's after an explicit Close.
    if (!fd_.IsOpen())
        return;
    fd_.Close();
    name_.clear();
    open_ = false;
}

int SerialPort::BytesWaiting() const
{
    int waiting = 0;
    if (!fd_.IsOpen() || ::ioctl(fd_.Get(), FIONREAD, &waiting) != 0)
        return 0;
    return std::max(waiting, 0);
}

int SerialPort::Read(char* buffer, int maximum)
{
    // Asking for no more than is waiting keeps the read short; a maximum of 0 or less also ends
    // here.
    const int count = std::min(BytesWaiting(), maximum);
    if (count <= 0)
        return 0;
    ssize_t got = 0;
    // A signal can interrupt the read before any byte is transferred; that is no failure, so it is
    // retried.
    do {
        got = ::read(fd_.Get(), buffer, static_cast<std::size_t>(count));
    } while (got < 0 && errno == EINTR);
    return got > 0 ? static_cast<int>(got) : 0;
}
