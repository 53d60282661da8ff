// The nmea-decode tool over the fixture logs.

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The tool's output lines for `arguments`.
std::vector<std::string> Decode(const std::string& arguments)
{
    // popen hands the command to a shell, so `arguments` may carry a redirection such as "--chunk
    // 1 < file" as well as options and paths.
    const std::string command = std::string(NMEA_DECODE_TOOL) + " " + arguments;
    std::vector<std::string> lines;
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr)
        return lines;
    std::string line;
    for (int c = std::fgetc(output); c != EOF; c = std::fgetc(output)) {
        // A line is stored only when its newline arrives; text after the last newline would be
        // left out of the result.
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    // pclose waits for the tool and returns its exit status. A non-zero status fails the test, yet
    // the lines read so far are still returned.
    EXPECT_EQ(::pclose(output), 0) << command;
    return lines;
}

// Counts the lines that begin with `start`. compare clips its range to the line's length, so a
// line shorter than `start` counts as different.
std::size_t Count(const std::vector<std::string>& lines, const std::string& start)
{
    std::size_t count = 0;
    for (const std::string& line : lines)
        count += line.compare(0, start.size(), start) == 0 ? 1 : 0;
    return count;
}

const std::string kLogs = NMEA_FIXTURE_DIR;

TEST(NmeaDecodeTool, PrintsFixesAndGroupsWhateverTheReadSize)
{
    const std::vector<std::string> whole = Decode(kLogs + "/changan-drive.nmea");
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(whole.front(), "{\"fix\": {\"date\": \"2009-07-05\", \"time\": \"08:03:09\", "
                             "\"lat\": 39.90872167, \"lon\": 116.39749833, \"speed_kmh\": 0.0000, "
                             "\"course\": 0.00, \"altitude\": 0, \"quality\": null, "
                             "\"talker\": \"GP\"}}");
    EXPECT_EQ(Count(whole, "{\"fix\""), 12u);
    EXPECT_EQ(Count(whole, "{\"satellites\": [{\"prn\": 2, \"el\": 67, \"az\": 32, \"snr\": 44, "
                           "\"system\": \"GP\"}"),
              12u);
    // One-byte reads come through standard input and seven-byte reads from the named file, so both
    // ways in must match the default run.
    EXPECT_EQ(Decode("--chunk 1 < " + kLogs + "/changan-drive.nmea"), whole);
    EXPECT_EQ(Decode("--chunk 7 " + kLogs + "/changan-drive.nmea"), whole);
}

TEST(NmeaDecodeTool, MultiGnssIsOptIn)
{
    const std::string log = kLogs + "/multi-gnss.nmea";
    const std::vector<std::string> gpsOnly = Decode(log);
    EXPECT_EQ(Count(gpsOnly, "{\"fix\""), 1u);
    EXPECT_EQ(Count(gpsOnly, "{\"satellites\""), 3u);

    const std::vector<std::string> all = Decode("--multi-gnss --chunk 3 " + log);
    EXPECT_EQ(Count(all, "{\"fix\""), 3u) << "one fix per time";
    EXPECT_EQ(Count(all, "{\"fix\": {\"date\": \"2009-07-05\", \"time\": \"10:00:58.400\""), 1u);
    EXPECT_NE(all.back().find("\"system\": \"BD\""), std::string::npos);
}

TEST(NmeaDecodeTool, RejectsBadArgumentsAndMissingFiles)
{
    // The status is non-zero when the tool reports failure; stderr is discarded to keep the
    // expected error text out of the test output.
    EXPECT_NE(std::system((std::string(NMEA_DECODE_TOOL) + " --chunk 0 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((std::string(NMEA_DECODE_TOOL) + " /no/such.nmea 2>/dev/null").c_str()),
              0);
}

} // namespace
