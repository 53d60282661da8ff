/*
 * Checks how PortMap turns COM names into port numbers and device paths, from its defaults, from
 * parsed text and from a file in the program folder.
 */
#include "gps/receiver/PortMap.h"

#include "gps/receiver/testing/PseudoTerminal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PortMap, PortNumbers)
{
    // Case and the closing colon do not matter, the range is 1 to 256, and leading zeros, signs or
    // trailing characters make the name invalid.
    const struct
    {
        const char* name;
        std::optional<int> port;
    } cases[] = {
        {"COM1:", 1},
        {"COM12:", 12},
        {"COM3", 3},
        {"com4:", 4},
        {"COM256:", 256},
        {"COM257:", std::nullopt},
        {"COM0:", std::nullopt},
        {"COM01:", std::nullopt},
        {"COM:", std::nullopt},
        {"COM1x:", std::nullopt},
        {"COM-1:", std::nullopt},
        {"LPT1:", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortMap::PortNumber(c.name), c.port) << c.name;
}

TEST(PortMap, DefaultsToTheSerialPorts)
{
    const PortMap map;
    // COM ports count from 1 and ttyS devices from 0, so COMn falls back to ttyS(n-1).
    EXPECT_EQ(map.DevicePath("COM1:"), "/dev/ttyS0");
    EXPECT_EQ(map.DevicePath("COM12:"), "/dev/ttyS11");
    EXPECT_EQ(map.DevicePath("/dev/ttyUSB0"), std::nullopt);
}

TEST(PortMap, ParsesTheFile)
{
    // Mixes line ends, stray spaces and a last line without a line end. The relative path, the
    // port above 256, the plain words and the empty path are ignored without spoiling the lines
    // around them, so COM5 and COM6 keep their defaults ttyS4 and ttyS5.
    const PortMap map = PortMap::Parse("# receivers on this machine\r\n"
                                       "COM3 = /dev/ttyUSB0\r\n"
                                       "\n"
                                       "  com4:=/dev/ttyACM0  \n"
                                       "COM5 = relative/path\n"
                                       "COM99999 = /dev/ttyUSB1\n"
                                       "just some words\n"
                                       "COM6 =\n"
                                       "COM7 = /dev/pts/3\n"
                                       "COM7 = /dev/pts/4");
    EXPECT_EQ(map.DevicePath("COM3:"), "/dev/ttyUSB0");
    EXPECT_EQ(map.DevicePath("COM4:"), "/dev/ttyACM0");
    EXPECT_EQ(map.DevicePath("COM5:"), "/dev/ttyS4");
    EXPECT_EQ(map.DevicePath("COM6:"), "/dev/ttyS5");
    EXPECT_EQ(map.DevicePath("COM7:"), "/dev/pts/4") << "the last line for a port holds";
}

TEST(PortMap, LoadsFromTheProgramFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is passed with its closing slash, since the file name is appended to it directly.
    const QString programFolder = folder.path() + '/';
    // Has to come before the file is written, while the folder is still empty.
    EXPECT_EQ(PortMap::Load(programFolder).DevicePath("COM2:"), "/dev/ttyS1")
        << "no file: the defaults";
    ASSERT_TRUE(WritePortMapFile(programFolder, "COM2 = /dev/ttyUSB0\n"));
    EXPECT_EQ(PortMap::Load(programFolder).DevicePath("COM2:"), "/dev/ttyUSB0");
}

} // namespace
