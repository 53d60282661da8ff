#pragma once

#include "common/UniqueFd.h"
#include "gps/receiver/PortMap.h"

#include <string>

class UserPrompts;

enum class SerialParity
{
    None,
    Odd,
    Even,
    Mark,
    Space
};
enum class SerialStopBits
{
    One,
    OnePointFive,
    Two
};

// A serial port on a POSIX terminal device, opened exclusively in raw mode with
// reads that never wait. Open and Close belong to one thread; once open, the
// port may be read from another thread until it is closed.
class SerialPort
{
public:
    SerialPort(PortMap ports, UserPrompts& prompts);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the port named "COMn:" (a missing ":" is added) through the port
    // map, with the given line settings. Fails without a word when the device
    // is missing, in use or refuses the settings; an already open port shows
    // "串口已打开或未找到!" and fails. Anything pending is discarded.
    bool Open(std::string name, int baud, int dataBits, SerialParity parity,
              SerialStopBits stopBits);
    void Close();

    // Received bytes the driver holds; 0 when closed or the device is gone.
    int BytesWaiting() const;
    // Reads up to `maximum` of the waiting bytes without waiting; 0 when
    // nothing is waiting or the read fails.
    int Read(char* buffer, int maximum);

    bool IsOpen() const { return open_; }
    // The name of the last successful open; empty while closed.
    const std::string& Name() const { return name_; }

private:
    bool Configure(int baud, int dataBits, SerialParity parity, SerialStopBits stopBits);

    PortMap ports_;
    UserPrompts& prompts_;
    std::string name_;
    UniqueFd fd_;
    bool open_ = false;
};
