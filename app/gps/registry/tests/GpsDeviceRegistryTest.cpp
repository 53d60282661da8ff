/*
 * Checks how the registry of GPS devices is kept on disk: the byte layout, the default device,
 * names in GBK, short or damaged files, and the multi-GNSS switches in a file of their own. Tests
 * either build bytes with Header and Record and let the registry read them, or change a registry
 * and look at the bytes or at a second registry loaded from the same folder. Add, Remove and
 * SetMultiGnss write to disk themselves, so the tests reload without calling Save.
 */
#include "gps/registry/GpsDeviceRegistry.h"

#include "common/Gbk.h"
#include "common/LittleEndian.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Registry = GpsDeviceRegistry;

class GpsDeviceRegistryTest : public ::testing::Test
{
protected:
    QString Folder() const { return dir.path() + QLatin1Char('/'); }
    QString FilePath() const { return Folder() + QLatin1String(Registry::kFileName); }

    void WriteFile(const QByteArray& bytes) const
    {
        QDir().mkpath(Folder() + QStringLiteral("Center"));
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray ReadFile() const
    {
        QFile file(FilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // D1, D2, D3 on ports 1, 2, 3 with the given default.
    Registry ThreeDevices(int defaultIndex) const
    {
        std::vector<GPSDevice> devices;
        for (int i = 1; i <= 3; ++i)
            devices.push_back(MakeGpsDevice(i, 4800, QStringLiteral("D%1").arg(i)));
        WriteFile(Registry::Serialize(devices, defaultIndex));
        Registry registry(Folder());
        registry.Load(Registry::MissingFile::ResetDefault);
        return registry;
    }

    static QStringList Names(const Registry& registry)
    {
        QStringList names;
        for (const GPSDevice& device : registry.Devices())
            names << DeviceName(device);
        return names;
    }

    QTemporaryDir dir;
};

// Device count and index of the default, two 32-bit integers, 8 bytes in total.
QByteArray Header(int count, int defaultIndex)
{
    QByteArray bytes;
    le::AppendInt32(bytes, count);
    le::AppendInt32(bytes, defaultIndex);
    return bytes;
}

// Three 4-byte integers and a name field of 1024 bytes make 1036 bytes; a shorter name is filled
// up with zeros.
QByteArray Record(int id, int port, int baud, const QByteArray& name)
{
    QByteArray bytes;
    le::AppendInt32(bytes, id);
    le::AppendInt32(bytes, port);
    le::AppendInt32(bytes, baud);
    le::AppendField(bytes, name, GPSDevice::kNameFieldSize);
    return bytes;
}

TEST_F(GpsDeviceRegistryTest, SavesTheFileLayoutAndReadsItBack)
{
    Registry registry(Folder());
    // Add writes the file itself. The stored id is 0 for both devices, and the file lists them in
    // the order they were added.
    registry.Add(MakeGpsDevice(3, 9600, QStringLiteral("车载GPS")), false);
    registry.Add(MakeGpsDevice(12, 115200, QStringLiteral("手持")), true);

    const QByteArray expected = Header(2, 1) +
                                Record(0, 3, 9600, ToGbk(QStringLiteral("车载GPS"))) +
                                Record(0, 12, 115200, ToGbk(QStringLiteral("手持")));
    EXPECT_EQ(ReadFile(), expected);
    EXPECT_EQ(expected.size(), 8 + 2 * 1036);

    Registry reloaded(Folder());
    reloaded.Load(Registry::MissingFile::ResetDefault);
    ASSERT_EQ(reloaded.Devices().size(), 2u);
    EXPECT_EQ(reloaded.DefaultIndex(), 1);
    EXPECT_EQ(reloaded.Devices()[1].port, 12);
    EXPECT_EQ(reloaded.Devices()[1].baud, 115200);
    EXPECT_EQ(DeviceName(reloaded.Devices()[0]), QStringLiteral("车载GPS"));
}

struct DeletionCase
{
    int defaultIndex;
    int deleted;
    QStringList remaining;
    int expectedDefault;
    const char* expectedDefaultName;
};

// A default behind the removed index moves down by one along with its device. If the default
// itself goes, the device before it takes over, or the new first one when index 0 was removed.
TEST_F(GpsDeviceRegistryTest, DeletionMovesTheDefaultByTheRules)
{
    const DeletionCase cases[] = {
        {1, 2, {"D1", "D2"}, 1, "D2"}, // D3 deleted, D2 stays the default
        {1, 0, {"D2", "D3"}, 0, "D2"}, // D1 deleted, D2 stays the default
        {1, 1, {"D1", "D3"}, 0, "D1"}, // the default D2 deleted: D1 takes over
        {0, 0, {"D2", "D3"}, 0, "D2"}, // the default D1 deleted: the next takes over
    };
    for (const DeletionCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "default " << c.defaultIndex << ", delete " << c.deleted);
        Registry registry = ThreeDevices(c.defaultIndex);
        registry.Remove(c.deleted);
        EXPECT_EQ(Names(registry), c.remaining);
        EXPECT_EQ(registry.DefaultIndex(), c.expectedDefault);

        Registry reloaded(Folder());
        reloaded.Load(Registry::MissingFile::ResetDefault);
        EXPECT_EQ(Names(reloaded), c.remaining);
        ASSERT_TRUE(reloaded.HasValidDefault());
        EXPECT_EQ(DeviceName(reloaded.Devices()[static_cast<std::size_t>(reloaded.DefaultIndex())]),
                  QString::fromUtf8(c.expectedDefaultName));
    }
}

TEST_F(GpsDeviceRegistryTest, DefaultIndexAfterRemovalNeverOverflows)
{
    // Arguments are the removed index, then the default. Lowering INT32_MIN by one would overflow,
    // so it stays; INT32_MAX lies behind index 0 and drops by one; 2 lies before the removed 5 and
    // is unchanged.
    EXPECT_EQ(Registry::DefaultIndexAfterRemoval(0, INT32_MIN), INT32_MIN);
    EXPECT_EQ(Registry::DefaultIndexAfterRemoval(0, INT32_MAX), INT32_MAX - 1);
    EXPECT_EQ(Registry::DefaultIndexAfterRemoval(5, 2), 2);
}

TEST_F(GpsDeviceRegistryTest, DeletingTheLastDeviceDeletesTheFile)
{
    WriteFile(Header(1, 0) + Record(0, 1, 4800, "only"));
    Registry registry(Folder());
    registry.Load(Registry::MissingFile::ResetDefault);
    // With no device left the file goes away instead of holding a count of 0.
    registry.Remove(0);
    EXPECT_TRUE(registry.Devices().empty());
    EXPECT_FALSE(QFile::exists(FilePath()));
}

TEST_F(GpsDeviceRegistryTest, AShortFileYieldsTheAnnouncedRecordsWithStartingValues)
{
    // The header announces three records but one follows. The missing two are still created, with
    // ids 2 and 3 from their position, port 0, 4800 baud and no name.
    WriteFile(Header(3, 0) + Record(0, 5, 9600, "first"));
    Registry registry(Folder());
    registry.Load(Registry::MissingFile::ResetDefault);
    ASSERT_EQ(registry.Devices().size(), 3u);
    EXPECT_EQ(DeviceName(registry.Devices()[0]), QStringLiteral("first"));
    for (int i : {1, 2}) {
        const GPSDevice& device = registry.Devices()[static_cast<std::size_t>(i)];
        EXPECT_EQ(device.id, i + 1);
        EXPECT_EQ(device.port, 0);
        EXPECT_EQ(device.baud, 4800);
        EXPECT_TRUE(device.name.isEmpty());
    }
}

TEST_F(GpsDeviceRegistryTest, AFileEndingInsideARecordKeepsTheRestAtStartingValues)
{
    // The file ends after the port field of the second record.
    QByteArray bytes = Header(2, 0) + Record(0, 5, 9600, "first");
    // Of the second record's 1036 bytes just 8 exist: id 7 and port 4 are taken over, and the baud
    // rate keeps its starting value of 4800.
    le::AppendInt32(bytes, 7);
    le::AppendInt32(bytes, 4);
    WriteFile(bytes);
    int defaultIndex = -1;
    const std::vector<GPSDevice> devices = Registry::Parse(bytes, defaultIndex);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].id, 7);
    EXPECT_EQ(devices[1].port, 4);
    EXPECT_EQ(devices[1].baud, 4800);
}

TEST_F(GpsDeviceRegistryTest, DamagedHeadersAreReadSafely)
{
    int defaultIndex = 0;
    EXPECT_TRUE(Registry::Parse(Header(-5, 0), defaultIndex).empty());
    // The length is passed because the second byte is zero and would end a C string. Two bytes are
    // too few for a header.
    EXPECT_TRUE(Registry::Parse(QByteArray("\x01\x00", 2), defaultIndex).empty());

    // The announced count is cut to kMaxDevices, though a single record follows; the default 7 is
    // read regardless.
    const std::vector<GPSDevice> many =
        Registry::Parse(Header(INT32_MAX, 7) + Record(0, 2, 4800, "x"), defaultIndex);
    EXPECT_EQ(many.size(), static_cast<std::size_t>(Registry::kMaxDevices));
    EXPECT_EQ(defaultIndex, 7);

    // A default the list cannot hold is kept but selects nothing.
    WriteFile(Header(1, 9) + Record(0, 2, 4800, "x"));
    Registry registry(Folder());
    registry.Load(Registry::MissingFile::ResetDefault);
    // Ask HasValidDefault before using the index: 9 is out of range for one device.
    EXPECT_EQ(registry.DefaultIndex(), 9);
    EXPECT_FALSE(registry.HasValidDefault());
}

TEST_F(GpsDeviceRegistryTest, ANameWithoutItsZeroIsTerminated)
{
    int defaultIndex = 0;
    // Fills the field to its last byte. One byte is given up for the closing zero, so 1023 remain.
    QByteArray full(GPSDevice::kNameFieldSize, 'a');
    EXPECT_EQ(Registry::Parse(Header(1, 0) + Record(0, 1, 4800, full), defaultIndex)[0].name.size(),
              GPSDevice::kMaxNameBytes);

    // The cut never splits a two-byte character: "车" repeated fills the field.
    const QByteArray che = ToGbk(QStringLiteral("车"));
    QByteArray wide;
    // 512 characters of 2 bytes fill the 1024. A cut at 1023 would leave half of the last one, so
    // the name ends after 511 characters, at 1022 bytes.
    while (wide.size() < GPSDevice::kNameFieldSize)
        wide += che;
    const QByteArray name =
        Registry::Parse(Header(1, 0) + Record(0, 1, 4800, wide), defaultIndex)[0].name;
    EXPECT_EQ(name.size(), GPSDevice::kMaxNameBytes - 1);
    EXPECT_EQ(FromGbk(name), QString(511, QChar(0x8F66)));
}

TEST_F(GpsDeviceRegistryTest, ALongNameIsStoredCutOnACharacterBoundary)
{
    const GPSDevice latin = MakeGpsDevice(1, 4800, QString(2000, QLatin1Char('g')));
    EXPECT_EQ(latin.name.size(), 1023);
    const GPSDevice chinese = MakeGpsDevice(1, 4800, QString(2000, QChar(0x8F66)));
    EXPECT_EQ(chinese.name.size(), 1022);

    Registry registry(Folder());
    registry.Add(latin, false);
    const QByteArray file = ReadFile();
    ASSERT_EQ(file.size(), 8 + 1036);
    // The name starts at byte 20, after the header of 8 and the three integers of 12; the field's
    // last byte stays zero.
    EXPECT_EQ(file.mid(8 + 12, 1023), QByteArray(1023, 'g'));
    EXPECT_EQ(file.at(8 + 12 + 1023), '\0');
}

TEST_F(GpsDeviceRegistryTest, AMissingFileGivesAnEmptyRegistry)
{
    // The default 3 does not fit one device, but it differs from 0, so the two ways to treat a
    // missing file can be told apart.
    WriteFile(Header(1, 3) + Record(0, 1, 4800, "x"));
    Registry registry(Folder());
    registry.Load(Registry::MissingFile::ResetDefault);
    ASSERT_EQ(registry.DefaultIndex(), 3);
    QFile::remove(FilePath());

    registry.Load(Registry::MissingFile::KeepDefault);
    EXPECT_TRUE(registry.Devices().empty());
    EXPECT_EQ(registry.DefaultIndex(), 3);
    registry.Load(Registry::MissingFile::ResetDefault);
    EXPECT_EQ(registry.DefaultIndex(), 0);
}

TEST_F(GpsDeviceRegistryTest, AFileThatCannotBeWrittenKeepsTheChangeInMemory)
{
    // "Center" is a file, so the registry file cannot be created.
    QFile blocker(Folder() + QStringLiteral("Center"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Registry registry(Folder());
    // The write inside Add fails, yet the device stays in the list; a later Save reports the
    // failure by returning false.
    registry.Add(MakeGpsDevice(2, 4800, QStringLiteral("x")), true);
    EXPECT_EQ(registry.Devices().size(), 1u);
    EXPECT_FALSE(registry.Save());
}

} // namespace

TEST_F(GpsDeviceRegistryTest, MultiGnssLivesInASideFileThatFollowsTheDevices)
{
    Registry registry = ThreeDevices(0);
    const QByteArray before = ReadFile();
    registry.SetMultiGnss(1, true);
    EXPECT_EQ(ReadFile(), before) << "gps.dvc keeps its bytes";

    Registry reloaded(Folder());
    reloaded.Load(Registry::MissingFile::ResetDefault);
    ASSERT_EQ(reloaded.Devices().size(), 3u);
    EXPECT_FALSE(reloaded.Devices()[0].multiGnss);
    EXPECT_TRUE(reloaded.Devices()[1].multiGnss);

    // Removing D1 moves D2 from index 1 to 0. The side file goes by position, so it must be
    // rewritten too, or the switch would pass to D3.
    reloaded.Remove(0);
    Registry afterRemoval(Folder());
    afterRemoval.Load(Registry::MissingFile::ResetDefault);
    ASSERT_EQ(afterRemoval.Devices().size(), 2u);
    EXPECT_TRUE(afterRemoval.Devices()[0].multiGnss) << "D2 keeps its switch";
    EXPECT_FALSE(afterRemoval.Devices()[1].multiGnss);

    afterRemoval.SetMultiGnss(0, false);
    EXPECT_FALSE(QFile::exists(afterRemoval.MultiGnssFilePath())) << "all off: no side file";

    // A damaged side file reads as off where it makes no sense.
    QFile side(afterRemoval.MultiGnssFilePath());
    ASSERT_TRUE(side.open(QIODevice::WriteOnly));
    side.write("x\n1");
    side.close();
    afterRemoval.Load(Registry::MissingFile::ResetDefault);
    EXPECT_FALSE(afterRemoval.Devices()[0].multiGnss);
    EXPECT_TRUE(afterRemoval.Devices()[1].multiGnss);
}
