/*
 * Keeps the list of registered GPS devices and the default index in memory and mirrors them to a
 * binary file plus a text file for the multi-GNSS switches. Load checks the header, decodes the
 * records and then lays the switches over them by position. Add, Remove and SetMultiGnss change
 * the list first and then call Save, which writes both files anew. Since the switches have no key
 * but their line number, the two files must be written together whenever the order changes.
 */
#include "gps/registry/GpsDeviceRegistry.h"

#include "common/AtomicFile.h"
#include "common/Gbk.h"
#include "common/LittleEndian.h"
#include "common/SetAside.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr int kStartingBaud = 4800;

// A record as loading starts it, in its on-disk layout, so that a file ending
// inside a record leaves the rest of it at these values.
std::array<char, GpsDeviceRegistry::kRecordSize> StartingRecord(int id)
{
    // Zero-filled, so the name field starts out empty; only the first 12 bytes are then
    // overwritten with id, port and baud.
    std::array<char, GpsDeviceRegistry::kRecordSize> record{};
    QByteArray fields;
    le::AppendInt32(fields, id);
    le::AppendInt32(fields, 0);
    le::AppendInt32(fields, kStartingBaud);
    std::memcpy(record.data(), fields.constData(), static_cast<std::size_t>(fields.size()));
    return record;
}

GPSDevice DecodeRecord(const char* record)
{
    GPSDevice device;
    device.id = le::ReadInt32(record);
    device.port = le::ReadInt32(record + 4);
    device.baud = le::ReadInt32(record + 8);
    const char* name = record + 12;
    const auto* end = static_cast<const char*>(std::memchr(name, '\0', GPSDevice::kNameFieldSize));
    const int length = end ? static_cast<int>(end - name) : GPSDevice::kNameFieldSize;
    // A field without its zero is cut as the zero would have cut it.
    device.name = CutGbk(QByteArray(name, length), GPSDevice::kMaxNameBytes);
    return device;
}

} // namespace

GpsDeviceRegistry::GpsDeviceRegistry(QString programFolder)
    : programFolder_(std::move(programFolder))
{
}

QString GpsDeviceRegistry::FilePath() const
{
    return programFolder_ + QLatin1String(kFileName);
}

QString GpsDeviceRegistry::MultiGnssFilePath() const
{
    return programFolder_ + QLatin1String(kMultiGnssFileName);
}

void GpsDeviceRegistry::LoadMultiGnss()
{
    QFile file(MultiGnssFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Lines are matched to devices by position, so devices_ must already hold the parsed list. An
    // empty read at the end of the file stops the loop and leaves the remaining devices as they
    // are; a blank line in between counts as off.
    for (GPSDevice& device : devices_) {
        const QByteArray line = file.readLine(16).trimmed();
        if (line.isEmpty() && file.atEnd())
            break;
        device.multiGnss = line == "1";
    }
}

bool GpsDeviceRegistry::SaveMultiGnss() const
{
    const bool anyOn = std::any_of(devices_.begin(), devices_.end(),
                                   [](const GPSDevice& device) { return device.multiGnss; });
    // With every switch off the file is deleted, which reads back the same. Removing a file that
    // does not exist fails, so its absence is checked as well and counts as success.
    if (!anyOn)
        return QFile::remove(MultiGnssFilePath()) || !QFile::exists(MultiGnssFilePath());
    QByteArray lines;
    for (const GPSDevice& device : devices_)
        lines += device.multiGnss ? "1\n" : "0\n";
    return WriteFileAtomically(MultiGnssFilePath(), lines);
}

void GpsDeviceRegistry::Load(MissingFile missing)
{
    devices_.clear();
    QFile file(FilePath());
    if (!file.exists()) {
        if (missing == MissingFile::ResetDefault)
            defaultIndex_ = 0;
        return;
    }
    // The read is capped at the largest valid file, 8 + 1024 * 1036 = 1060872 bytes. A file that
    // cannot be opened gives empty contents, which IsDamaged reports as damaged.
    const QByteArray contents =
        file.open(QIODevice::ReadOnly)
            ? file.read(kHeaderSize + static_cast<qint64>(kMaxDevices) * kRecordSize)
            : QByteArray();
    file.close();
    if (IsDamaged(contents)) {
        // Kept aside before the next save could replace it with an empty list.
        SetAside(FilePath());
        if (missing == MissingFile::ResetDefault)
            defaultIndex_ = 0;
        return;
    }
    devices_ = Parse(contents, defaultIndex_);
    LoadMultiGnss();
}

bool GpsDeviceRegistry::IsDamaged(const QByteArray& file)
{
    if (file.size() < kHeaderSize)
        return true;
    const int count = le::ReadInt32(file.constData());
    return count < 0 || count > kMaxDevices;
}

// Accepts a file shorter than its count. With count 3 and 1048 bytes, record 1 is whole, record 2
// starts at 1044 and gets only its id from the file, and record 3 would start at 2080 and is made
// up entirely: id 3, port 0, baud 4800. Without a whole header, defaultIndex is left untouched.
std::vector<GPSDevice> GpsDeviceRegistry::Parse(const QByteArray& file, int& defaultIndex)
{
    if (file.size() < kHeaderSize)
        return {};
    const int count = std::clamp(le::ReadInt32(file.constData()), 0, kMaxDevices);
    defaultIndex = le::ReadInt32(file.constData() + 4);

    std::vector<GPSDevice> devices;
    devices.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::array<char, kRecordSize> record = StartingRecord(i + 1);
        const qsizetype offset = kHeaderSize + static_cast<qsizetype>(i) * kRecordSize;
        const qsizetype available = std::clamp<qsizetype>(file.size() - offset, 0, kRecordSize);
        // The source pointer is held at the end of the file for records that lie beyond it, where
        // zero bytes are copied.
        std::memcpy(record.data(), file.constData() + std::min(offset, file.size()),
                    static_cast<std::size_t>(available));
        devices.push_back(DecodeRecord(record.data()));
    }
    return devices;
}

QByteArray GpsDeviceRegistry::Serialize(const std::vector<GPSDevice>& devices, int defaultIndex)
{
    QByteArray out;
    out.reserve(kHeaderSize + static_cast<qsizetype>(devices.size()) * kRecordSize);
    le::AppendInt32(out, static_cast<std::int32_t>(devices.size()));
    le::AppendInt32(out, defaultIndex);
    for (const GPSDevice& device : devices) {
        le::AppendInt32(out, device.id);
        le::AppendInt32(out, device.port);
        le::AppendInt32(out, device.baud);
        le::AppendField(out, CutGbk(device.name, GPSDevice::kMaxNameBytes),
                        GPSDevice::kNameFieldSize);
    }
    return out;
}

bool GpsDeviceRegistry::Save() const
{
    // Saved first and its result kept, so that a failure here does not stop gps.dvc from being
    // written; both must succeed for true.
    const bool sideFileSaved = SaveMultiGnss();
    if (devices_.empty())
        return (QFile::remove(FilePath()) || !QFile::exists(FilePath())) && sideFileSaved;
    return WriteFileAtomically(FilePath(), Serialize(devices_, defaultIndex_)) && sideFileSaved;
}

void GpsDeviceRegistry::SetMultiGnss(int position, bool on)
{
    if (position < 0 || position >= static_cast<int>(devices_.size()))
        return;
    devices_[static_cast<std::size_t>(position)].multiGnss = on;
    Save();
}

void GpsDeviceRegistry::Add(const GPSDevice& device, bool makeDefault)
{
    devices_.push_back(device);
    // The index is taken after the append, so it points at the new record.
    if (makeDefault)
        defaultIndex_ = static_cast<int>(devices_.size()) - 1;
    Save();
}

void GpsDeviceRegistry::Remove(int position)
{
    if (position < 0 || position >= static_cast<int>(devices_.size()))
        return;
    devices_.erase(devices_.begin() + position);
    defaultIndex_ = DefaultIndexAfterRemoval(position, defaultIndex_);
    Save();
}

// With default 3, removing 5 leaves 3, removing 1 gives 2 because the records shift down, and
// removing 3 itself gives 2, the record before it. Removing 0 while it is the default keeps 0,
// which is the next record, or no valid one if the list is now empty.
int GpsDeviceRegistry::DefaultIndexAfterRemoval(int removed, int defaultIndex)
{
    if (removed > defaultIndex)
        return defaultIndex;
    return defaultIndex > 0 ? defaultIndex - 1 : 0;
}

bool GpsDeviceRegistry::HasValidDefault() const
{
    return defaultIndex_ >= 0 && defaultIndex_ < static_cast<int>(devices_.size());
}
