// nmea-decode: runs an NMEA log, standard input or a serial receiver through
// the program's stream decoder and prints what it yields, one JSON object a
// line: {"fix": {...}} for every fix and {"satellites": [...]} for every
// completed satellite group, in stream order.

#include "gps/nmea/NmeaDecoder.h"
#include "gps/receiver/SerialLineSpeed.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: nmea-decode [--multi-gnss] [--chunk N] [LOG | --port DEVICE [--baud N]]\n"
    "Decodes NMEA text from LOG, a serial DEVICE or standard input and prints one\n"
    "JSON object a line for every fix and every completed satellite group.\n"
    "  --multi-gnss   also read the GN, BD, GB, GL and GA talkers\n"
    "  --chunk N      read the input N bytes at a time (default 4096)\n"
    "  --port DEVICE  read a serial receiver, e.g. /dev/ttyUSB0, until interrupted\n"
    "  --baud N       its line speed (default 4800)\n";

// Written from a signal handler, which limits it to volatile sig_atomic_t.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

// port and log exclude each other; with both empty the input is standard input.
struct Options
{
    bool multiGnss = false;
    long chunk = 4096;
    long baud = 4800;
    std::string port;
    std::string log;
};

// Accepts a whole decimal number within low..high. errno is cleared first because strtol sets it
// on overflow but does not reset it; "40x" fails as parsing stops at the x, and an empty text as
// it never starts. value is overwritten even when the result is false.
bool ParseCount(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--multi-gnss") {
            options.multiGnss = true;
        } else if ((arg == "--chunk" && hasValue &&
                    ParseCount(argv[i + 1], 1, 1 << 20, options.chunk)) ||
                   (arg == "--baud" && hasValue &&
                    ParseCount(argv[i + 1], 50, 4000000, options.baud))) {
            ++i; // the option's value
        } else if (arg == "--port" && hasValue) {
            options.port = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && options.log.empty()) {
            options.log = arg;
        } else {
            // Reached by unknown options, a second log, and an option whose value is missing or
            // out of range: --chunk 0 fails the test above and, starting with a dash, is not taken
            // for a log either.
            return false;
        }
    }
    return options.port.empty() || options.log.empty();
}

// The port as the receiver's reader sets it up: raw, 8N1, at `baud`.
int OpenPort(const std::string& device, long baud)
{
    const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios settings{};
    if (::tcgetattr(fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        // A read blocks until at least one byte has come and then returns. With VMIN at 0 a quiet
        // line would give a count of 0, which main takes for the end of input.
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    if (!SetSerialLineSpeed(fd, static_cast<int>(baud))) {
        ::close(fd);
        // main prints errno, and close() may have changed it, so it is set after the close.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::string Talker(const NmeaTalker& talker)
{
    return std::string(talker.begin(), talker.end());
}

void PrintFix(const GPSFix& fix)
{
    char time[32];
    // 12:35:19 with 500 ms prints as 12:35:19.500, and with 0 ms as 12:35:19.
    if (fix.millisecond != 0)
        std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", fix.hour, fix.minute, fix.second,
                      fix.millisecond);
    else
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", fix.hour, fix.minute, fix.second);
    // Stays the bare JSON word null unless the fix has a quality; the format below therefore puts
    // no quotes around it.
    char quality[8] = "null";
    if (fix.quality != GPSFix::kNoQuality)
        std::snprintf(quality, sizeof quality, "%d", fix.quality);
    std::printf("{\"fix\": {\"date\": \"%04d-%02d-%02d\", \"time\": \"%s\", \"lat\": %.8f, "
                "\"lon\": %.8f, \"speed_kmh\": %.4f, \"course\": %.2f, \"altitude\": %d, "
                "\"quality\": %s, \"talker\": \"%s\"}}\n",
                fix.year, fix.month, fix.day, time, fix.latitude, fix.longitude, fix.speed,
                fix.course, fix.altitude, quality, Talker(fix.talker).c_str());
}

void PrintSatellites(const std::vector<GPSSatellite>& satellites)
{
    std::string line = "{\"satellites\": [";
    char entry[128];
    for (std::size_t i = 0; i < satellites.size(); ++i) {
        const GPSSatellite& s = satellites[i];
        // The comma goes before each entry but the first, so an empty group still prints a valid
        // empty array.
        std::snprintf(entry, sizeof entry,
                      "%s{\"prn\": %d, \"el\": %d, \"az\": %d, \"snr\": %d, \"system\": \"%s\"}",
                      i == 0 ? "" : ", ", s.prn, s.elevation, s.azimuth, s.snr,
                      Talker(s.system).c_str());
        line += entry;
    }
    line += "]}\n";
    std::fputs(line.c_str(), stdout);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    int input = STDIN_FILENO;
    if (!options.port.empty())
        input = OpenPort(options.port, options.baud);
    else if (!options.log.empty())
        input = ::open(options.log.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        const std::string& name = options.port.empty() ? options.log : options.port;
        std::fprintf(stderr, "nmea-decode: cannot open %s: %s\n", name.c_str(),
                     std::strerror(errno));
        return 1;
    }

    struct sigaction action
    {
    };
    // The braces above leave sa_flags at zero, hence no SA_RESTART: a signal makes a blocked
    // read() fail with EINTR, and the loop then sees g_stop. With restarting, a silent receiver
    // would keep the tool from ending.
    action.sa_handler = OnSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    // The callback needs the decoder that is still being constructed, so it holds a reference to
    // this pointer, which is set before the first pass can call back.
    NmeaDecoder* self = nullptr;
    NmeaDecoder decoder([&self](NmeaDecoder::Update update) {
        if (update == NmeaDecoder::Update::Fix) {
            std::vector<GPSFix> fixes;
            self->TakeFixes(fixes);
            for (const GPSFix& fix : fixes)
                PrintFix(fix);
        } else if (std::vector<GPSSatellite> satellites; self->TakeSatellites(satellites)) {
            PrintSatellites(satellites);
        }
    });
    self = &decoder;
    decoder.SetMultiGnss(options.multiGnss);

    // chunk is at least 1 here; a zero-size read would return 0 and look like the end of input.
    std::vector<char> buffer(static_cast<std::size_t>(options.chunk));
    int status = 0;
    while (!g_stop) {
        const ssize_t count = ::read(input, buffer.data(), buffer.size());
        if (count > 0) {
            decoder.RunStreamPass(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
            // Hands on the lines of this chunk at once, also when stdout is a pipe, which stdio
            // would buffer.
            std::fflush(stdout);
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            std::fprintf(stderr, "nmea-decode: read failed: %s\n", std::strerror(errno));
            status = 1;
            break;
        }
    }
    // A last sentence without its line end is complete at the end of the input.
    decoder.RunStreamPass("\n");
    if (input != STDIN_FILENO)
        ::close(input);
    return status;
}
