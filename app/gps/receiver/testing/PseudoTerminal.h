#pragma once

#include <QString>
#include <string>
#include <string_view>

// A pseudo-terminal standing in for a receiver: the test writes into its master
// what a receiver would send, and the code under test opens `Path()` as its
// serial port.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsOpen() const { return master_ >= 0; }
    const std::string& Path() const { return path_; }
    // The master's descriptor: terminal settings read through it are the port's.
    int Master() const { return master_; }

    // Writes all of `text`; false when the terminal stays full for a second
    // (nobody reads) or is closed.
    bool Write(std::string_view text);
    // Pulls the plug: the port side then reads errors.
    void Close();

private:
    int master_ = -1;
    std::string path_;
};

// Writes `lines` as the port map file "Conf/comports.conf" of `programFolder`.
bool WritePortMapFile(const QString& programFolder, const std::string& lines);
