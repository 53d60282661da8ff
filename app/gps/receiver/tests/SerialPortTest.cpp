/*
 * Tests SerialPort against a pseudo-terminal that stands in for the device, reached through a port
 * map entry for COM7. The tests write on the terminal's side and look at what the port reports and
 * reads, at the line settings it made, and at the prompts it raised. They cover opening, refusing,
 * exclusive use and a device that goes away.
 */
#include "gps/receiver/SerialPort.h"

#include "gps/receiver/testing/PseudoTerminal.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <termios.h>
#include <thread>

namespace {

// The tests spell this port out as COM7, so the number and those names have to change together.
constexpr int kPort = 7;

class SerialPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.IsOpen());
        ports.Set(kPort, terminal.Path());
    }

    // Waits until `count` bytes are waiting, or a second has passed.
    static bool WaitForBytes(const SerialPort& port, int count)
    {
        // Bytes written to the terminal may take a moment to reach the port, so a test that
        // expects an exact number waits here before it reads.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (port.BytesWaiting() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    ScriptedPrompts prompts;
    PseudoTerminal terminal;
    PortMap ports;
};

TEST_F(SerialPortTest, OpensRawAndReadsWithoutWaiting)
{
    SerialPort port(ports, prompts);
    ASSERT_TRUE(port.Open("COM7", 4800, 8, SerialParity::None, SerialStopBits::One));
    EXPECT_TRUE(port.IsOpen());
    // Opened without the colon, yet the name is reported in its full form.
    EXPECT_EQ(port.Name(), "COM7:");

    termios settings{};
    // On Linux, asking the master side of a pseudo-terminal gives the settings of the slave side,
    // which is the one the port has opened.
    ASSERT_EQ(tcgetattr(terminal.Master(), &settings), 0);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u) << "no parity, one stop bit";
    // In canonical mode the unfinished $GPRMC below would be held back until a line end came, and
    // echo would send the input back to the device.
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);

    char buffer[16];
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0) << "nothing waiting: returns at once";

    const std::string text = "$GPGGA,1*hh\r\n$GPRMC"; // CR must arrive untranslated
    ASSERT_TRUE(terminal.Write(text));
    ASSERT_TRUE(WaitForBytes(port, static_cast<int>(text.size())));
    // The text has 19 bytes: this read takes 10 of them and the next one the remaining 9, which
    // fit the 16-byte buffer.
    EXPECT_EQ(port.Read(buffer, 10), 10) << "no more than asked";
    std::string read(buffer, 10);
    const int rest = port.Read(buffer, sizeof buffer);
    read.append(buffer, static_cast<std::size_t>(rest));
    EXPECT_EQ(read, text);

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Name(), "");
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(SerialPortTest, AcceptsTheWizardsBaudRates)
{
    // Linux termios has no speed constant for 14400, so this rate cannot be set in the same way as
    // the others. Each port goes out of scope before the next opens the same device.
    for (const int baud : {4800, 9600, 14400, 19200, 115200}) {
        SerialPort port(ports, prompts);
        EXPECT_TRUE(port.Open("COM7:", baud, 8, SerialParity::None, SerialStopBits::One)) << baud;
    }
}

TEST_F(SerialPortTest, RefusesWhatItCannotOpen)
{
    PortMap missing;
    missing.Set(3, "/dev/no-such-receiver");
    SerialPort absent(missing, prompts);
    // The first name maps to a device that does not exist, the second is no COM name and so has no
    // path at all.
    EXPECT_FALSE(absent.Open("COM3:", 4800, 8, SerialParity::None, SerialStopBits::One));
    EXPECT_FALSE(absent.Open("LPT1:", 4800, 8, SerialParity::None, SerialStopBits::One));

    SerialPort port(ports, prompts);
    // The device itself is fine here; nine data bits, one and a half stop bits and a baud rate of
    // 0 are each refused on their own.
    EXPECT_FALSE(port.Open("COM7:", 4800, 9, SerialParity::None, SerialStopBits::One));
    EXPECT_FALSE(port.Open("COM7:", 4800, 8, SerialParity::None, SerialStopBits::OnePointFive));
    EXPECT_FALSE(port.Open("COM7:", 0, 8, SerialParity::None, SerialStopBits::One));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Name(), "");
    EXPECT_TRUE(prompts.messages.isEmpty()) << "a failed open says nothing";

    // Succeeds on the same object, so the refused attempts left nothing behind that blocks a later
    // open.
    ASSERT_TRUE(port.Open("COM7:", 4800, 8, SerialParity::None, SerialStopBits::One));
    EXPECT_FALSE(port.Open("COM7:", 4800, 8, SerialParity::None, SerialStopBits::One));
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("串口已打开或未找到!")});
    EXPECT_TRUE(port.IsOpen()) << "the open port stays open";
}

TEST_F(SerialPortTest, OpensExclusively)
{
    SerialPort first(ports, prompts);
    SerialPort second(ports, prompts);
    ASSERT_TRUE(first.Open("COM7:", 4800, 8, SerialParity::None, SerialStopBits::One));
    EXPECT_FALSE(second.Open("COM7:", 4800, 8, SerialParity::None, SerialStopBits::One));
    // The same second object can open the device once the first lets go, so the refusal above came
    // from the sharing and not from the device.
    first.Close();
    EXPECT_TRUE(second.Open("COM7:", 4800, 8, SerialParity::None, SerialStopBits::One));
}

TEST_F(SerialPortTest, DiscardsWhatWasPendingBeforeTheOpen)
{
    SerialPort port(ports, prompts);
    ASSERT_TRUE(terminal.Write("stale bytes from before\r\n"));
    ASSERT_TRUE(port.Open("COM7:", 4800, 8, SerialParity::None, SerialStopBits::One));
    // Old text could begin in the middle of a sentence or carry an outdated position, so the open
    // starts from an empty input.
    EXPECT_EQ(port.BytesWaiting(), 0);
}

TEST_F(SerialPortTest, UnpluggedDeviceReadsNothing)
{
    SerialPort port(ports, prompts);
    ASSERT_TRUE(port.Open("COM7:", 4800, 8, SerialParity::None, SerialStopBits::One));
    ASSERT_TRUE(terminal.Write("$GPGGA,1\r\n"));
    // Closing the master hangs up the line. Both calls must then give 0 and not an error value,
    // since callers use the results as byte counts.
    terminal.Close();
    char buffer[64];
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
    port.Close();
}

} // namespace
