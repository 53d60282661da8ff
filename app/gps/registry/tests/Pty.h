#pragma once

#include <atomic>
#include <string>
#include <thread>

// A pseudo-terminal standing in for a serial device. With Talk() it repeats a
// text on its own thread, as a receiver repeats its sentences.
class Pty
{
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool IsOpen() const { return master_ >= 0; }
    // The device to open as the serial port.
    const std::string& Path() const { return path_; }

    // Writes `text` every 50 ms until destroyed.
    void Talk(std::string text);

private:
    int master_ = -1;
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread talker_;
};
