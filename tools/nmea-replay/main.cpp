// nmea-replay: plays an NMEA log into a new pseudo-terminal at the pace of a
// serial line, so that the program reads it as it would read a receiver.
//
// The log is cut into epochs, one per fix: a new epoch starts where the time
// field of an RMC or GGA sentence (of any talker) changes. Epochs follow each
// other at the update rate, and the bytes of an epoch at the baud rate (ten bits
// a byte, as on an 8N1 line). Like a real receiver, the tool keeps sending
// whether or not anyone reads; a line that finds the terminal full is dropped.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Epoch = std::vector<std::string>;

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

constexpr const char* kUsage =
    "usage: nmea-replay [--baud N] [--rate HZ] [--loop] [--wait] [--link PATH] LOG\n"
    "Replays an NMEA log into a new pseudo-terminal and prints the terminal's path.\n"
    "  --baud N     line speed that paces the bytes (default 4800)\n"
    "  --rate HZ    epochs (fixes) per second (default 1)\n"
    "  --loop       start again at the end of the log, until interrupted\n"
    "  --wait       wait for a reader to open the terminal before the first epoch\n"
    "  --link PATH  also make PATH a symbolic link to the terminal\n"
    "Without --loop the tool ends when the reader closes the terminal.\n";

struct Options
{
    long baud = 4800;
    double rate = 1.0;
    bool loop = false;
    bool wait = false;
    std::string link;
    std::string log;
};

bool ParseNumber(const char* text, double low, double high, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        double number = 0;
        if (arg == "--baud" && hasValue && ParseNumber(argv[i + 1], 50, 4000000, number)) {
            options.baud = static_cast<long>(number);
            ++i;
        } else if (arg == "--rate" && hasValue && ParseNumber(argv[i + 1], 0.01, 100, number)) {
            options.rate = number;
            ++i;
        } else if (arg == "--link" && hasValue) {
            options.link = argv[++i];
        } else if (arg == "--loop") {
            options.loop = true;
        } else if (arg == "--wait") {
            options.wait = true;
        } else if (!arg.empty() && arg[0] != '-' && options.log.empty()) {
            options.log = arg;
        } else {
            return false;
        }
    }
    return !options.log.empty();
}

// The time field of an RMC or GGA sentence ("$ttRMC,hhmmss.ss,..."); empty
// for other lines.
std::string EpochTime(const std::string& line)
{
    const std::size_t comma = line.find(',');
    if (comma != 6 || line[0] != '$')
        return {};
    const std::string formatter = line.substr(3, 3);
    if (formatter != "RMC" && formatter != "GGA")
        return {};
    return line.substr(comma + 1, line.find(',', comma + 1) - comma - 1);
}

// The log's lines, each ending in CR LF whatever the file used, cut into epochs.
std::vector<Epoch> ReadEpochs(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<Epoch> epochs;
    std::string epochTime;
    std::string line;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.empty())
            continue;
        const std::string time = EpochTime(line);
        if (epochs.empty()) {
            epochs.emplace_back();
            epochTime = time;
        } else if (!time.empty() && time != epochTime) {
            // Lines before a log's first time belong to its first epoch.
            if (!epochTime.empty())
                epochs.emplace_back();
            epochTime = time;
        }
        epochs.back().push_back(line + "\r\n");
    }
    return epochs;
}

// Sleeps in short steps so that a signal ends the wait promptly.
void SleepUntil(Clock::time_point deadline)
{
    constexpr auto kStep = std::chrono::milliseconds(20);
    while (!g_stop && Clock::now() < deadline)
        std::this_thread::sleep_for(std::min<Clock::duration>(kStep, deadline - Clock::now()));
}

// The master reports a hang-up while no one has the terminal open.
bool ReaderPresent(int master)
{
    pollfd entry{master, POLLOUT, 0};
    return ::poll(&entry, 1, 0) >= 0 && (entry.revents & POLLHUP) == 0;
}

void WaitForReader(int master, bool present)
{
    while (!g_stop && ReaderPresent(master) != present)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// False when the line, or its rest, found no room and was dropped.
bool WriteLine(int master, const std::string& line)
{
    std::size_t written = 0;
    while (written < line.size() && !g_stop) {
        const ssize_t count = ::write(master, line.data() + written, line.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN && written > 0) {
            // Finish a line once begun, so the reader never sees half of one,
            // unless the reader stopped reading or went away.
            pollfd entry{master, POLLOUT, 0};
            if (::poll(&entry, 1, 100) <= 0 || (entry.revents & POLLOUT) == 0 ||
                (entry.revents & POLLHUP) != 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// A pseudo-terminal in raw mode, with its slave opened once and closed again so
// that the master shows whether a reader has it open.
int OpenTerminal(std::string& path)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return -1;
    char name[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return -1;
    }
    path = name;
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave < 0 || ::tcgetattr(slave, &settings) != 0) {
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        return -1;
    }
    ::cfmakeraw(&settings);
    ::tcsetattr(slave, TCSANOW, &settings);
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return master;
}

bool MakeLink(const std::string& link, const std::string& target)
{
    struct stat info
    {
    };
    if (::lstat(link.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            std::fprintf(stderr, "nmea-replay: %s exists and is not a link\n", link.c_str());
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "nmea-replay: cannot link %s: %s\n", link.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

// Removes the link unless someone has since pointed it elsewhere.
void RemoveLink(const std::string& link, const std::string& target)
{
    char pointsTo[256];
    const ssize_t length = ::readlink(link.c_str(), pointsTo, sizeof pointsTo);
    if (length > 0 && std::string(pointsTo, static_cast<std::size_t>(length)) == target)
        ::unlink(link.c_str());
}

void Play(int master, const std::vector<Epoch>& epochs, const Options& options)
{
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / options.rate));
    const double secondsPerByte = 10.0 / static_cast<double>(options.baud);
    Clock::time_point epochStart = Clock::now();
    bool readerSeen = false;
    do {
        for (const Epoch& epoch : epochs) {
            std::size_t bytes = 0;
            for (const std::string& line : epoch) {
                if (g_stop)
                    return;
                // Played once, the log is for the reader that opened it.
                const bool readerPresent = ReaderPresent(master);
                if (!options.loop && readerSeen && !readerPresent)
                    return;
                readerSeen = readerSeen || readerPresent;
                WriteLine(master, line);
                bytes += line.size();
                SleepUntil(epochStart + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(
                                                static_cast<double>(bytes) * secondsPerByte)));
            }
            // A slow line stretches the epoch; the schedule then restarts from now.
            epochStart = std::max(epochStart + period, Clock::now());
            SleepUntil(epochStart);
        }
    } while (options.loop && !g_stop);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::vector<Epoch> epochs = ReadEpochs(options.log);
    if (epochs.empty()) {
        std::fprintf(stderr, "nmea-replay: no sentences in %s\n", options.log.c_str());
        return 1;
    }

    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::string path;
    const int master = OpenTerminal(path);
    if (master < 0) {
        std::fprintf(stderr, "nmea-replay: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    if (!options.link.empty() && !MakeLink(options.link, path)) {
        ::close(master);
        return 1;
    }
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    if (options.wait) {
        WaitForReader(master, true);
        // Let the reader finish setting up the line, which discards what is pending.
        SleepUntil(Clock::now() + std::chrono::milliseconds(100));
    }
    Play(master, epochs, options);
    // What the reader has not yet taken would vanish with the terminal.
    WaitForReader(master, false);

    if (!options.link.empty())
        RemoveLink(options.link, path);
    ::close(master);
    return 0;
}
