#pragma once

#include "common/UniqueFd.h"

#include <memory>
#include <string>

struct termios;

// Holds a serial device open across a probe and puts its line settings back
// when destroyed, so that listening at other rates leaves a port that another
// program uses (a console, a modem) as it was. Destroy it after the probe's
// own port is closed.
class SerialLineSnapshot
{
public:
    explicit SerialLineSnapshot(const std::string& device);
    ~SerialLineSnapshot();
    SerialLineSnapshot(const SerialLineSnapshot&) = delete;
    SerialLineSnapshot& operator=(const SerialLineSnapshot&) = delete;

    // False when the device could not be opened as a terminal.
    bool IsHeld() const { return fd_.IsOpen(); }

private:
    UniqueFd fd_;
    std::unique_ptr<termios> saved_;
};
