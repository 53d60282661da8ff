#pragma once

#include "gps/registry/GPSDevice.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The registered receivers and the default one, kept in "Center/gps.dvc" of the
// program folder (little-endian):
//
//     0   int32  count
//     4   int32  default index, 0-based
//     8   count records of 1036 bytes: id, port, baud (int32 each), name (1024 bytes)
//
// The multi-GNSS switch of each device is kept in the side file
// "Center/gps-multignss.txt", one line "0" or "1" per device in registry order,
// so that gps.dvc keeps its layout; a missing file or line reads as off.
class GpsDeviceRegistry
{
public:
    static constexpr const char* kFileName = "Center/gps.dvc";
    static constexpr const char* kMultiGnssFileName = "Center/gps-multignss.txt";
    static constexpr int kHeaderSize = 8;
    static constexpr int kRecordSize = 12 + GPSDevice::kNameFieldSize;
    // More records than anyone registers; a larger count is a damaged file.
    static constexpr int kMaxDevices = 1024;

    // What Load does with the default index when there is no file.
    enum class MissingFile
    {
        KeepDefault,
        ResetDefault
    };

    explicit GpsDeviceRegistry(QString programFolder);

    // Replaces the list with the file's. A missing file gives an empty list; an
    // unreadable or damaged one (see IsDamaged) is set aside and gives an empty
    // list; a file shorter than its count gives the missing records as
    // {id = position + 1, port 0, baud 4800, empty name}.
    void Load(MissingFile missing);
    // Writes the list whole, replacing the file atomically, or deletes the file
    // when the list is empty. False when the file could not be written; the
    // list stays as it is in memory.
    bool Save() const;

    // Appends and saves; with `makeDefault` the new record becomes the default.
    void Add(const GPSDevice& device, bool makeDefault);
    // Switches multi-GNSS for the record at `position` and saves.
    void SetMultiGnss(int position, bool on);
    // Removes the record at `position` and saves; nothing happens for a
    // position outside the list. A default at or after it moves back by one,
    // never below 0.
    void Remove(int position);

    const std::vector<GPSDevice>& Devices() const { return devices_; }
    // Any value the file held; it need not be a valid position.
    int DefaultIndex() const { return defaultIndex_; }
    bool HasValidDefault() const;
    QString FilePath() const;
    QString MultiGnssFilePath() const;

    // The file format alone, for the file's readers and tests.
    static std::vector<GPSDevice> Parse(const QByteArray& file, int& defaultIndex);
    // No whole header, or a count below zero or above kMaxDevices.
    static bool IsDamaged(const QByteArray& file);
    static QByteArray Serialize(const std::vector<GPSDevice>& devices, int defaultIndex);
    static int DefaultIndexAfterRemoval(int removed, int defaultIndex);

private:
    void LoadMultiGnss();
    bool SaveMultiGnss() const;

    QString programFolder_;
    std::vector<GPSDevice> devices_;
    int defaultIndex_ = 0;
};
