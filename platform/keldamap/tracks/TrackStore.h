#pragma once

// The stored tracks: one GPX 1.1 file per track in the tracks folder, so that any GPS tool opens
// them, and beside them "tracks.json" with the order of the list, each track's name and colour,
// and the three track switches. Every file is written to a temporary file and renamed over the
// old one, so a crash leaves the old or the new version.
//
// Loading lists the tracks of the index in its order, then any GPX file of the folder that the
// index does not know (a track whose recording was cut off, a file copied in), oldest name first.
// A file that is damaged or not a GPX 1.1 track is skipped with a message in the engine's log and
// in problems(); it stays on disk.

#include "keldamap/tracks/GpxFile.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QDateTime;

namespace kelda {

struct Track
{
    QString file; // file name in the tracks folder
    QString name;
    std::uint32_t color = 0; // 0x00RRGGBB
    std::vector<TrackSegment> segments;
};

struct TrackSwitches
{
    bool show = true;
    bool correct = false;
    bool record = false;
};

class TrackStore
{
public:
    static constexpr const char* kIndexFileName = "tracks.json";

    // Reads the folder, which need not exist yet (it is made on the first write).
    explicit TrackStore(const QString& folder);

    const QString& folder() const { return folder_; }
    int count() const { return int(tracks_.size()); }
    // nullptr outside 0..count-1.
    const Track* track(int index) const;
    // Messages about files that were skipped or could not be written, oldest first.
    const QStringList& problems() const { return problems_; }

    bool setName(int index, const QString& name);
    bool setColor(int index, std::uint32_t rgb);
    bool remove(int index);
    void clear();

    const TrackSwitches& switches() const { return switches_; }
    void setSwitches(const TrackSwitches& switches);

    // A file name, free in the folder, for a track started at `localStart` (the receiver's time).
    QString newFileName(const QDateTime& localStart) const;
    // The colour a new track gets: the next of a small palette.
    std::uint32_t nextColor() const;
    // Writes the file of a track that is not listed yet (a recording in progress).
    bool writeFile(const QString& file, const GpxTrack& gpx);
    // Writes the track's file and lists it last; false when the file cannot be written.
    bool add(Track track);
    // Deletes the file of a recording that was dropped.
    void discardFile(const QString& file);

private:
    struct Unreadable // an index entry whose file failed to load, kept for the next start
    {
        QString file, name;
        std::uint32_t color;
    };

    QString pathOf(const QString& file) const;
    void load();
    bool loadTrack(const QString& file, Track& track);
    bool writeIndex();
    void problem(const QString& message);

    QString folder_;
    std::vector<Track> tracks_;
    std::vector<Unreadable> unreadable_;
    TrackSwitches switches_;
    QStringList problems_;
};

} // namespace kelda
