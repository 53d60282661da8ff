/*
 * Keeps the list of tracks in memory and mirrors it on disk, one file per track plus the index.
 * The constructor loads the index first and then adds files the index does not name. After that
 * each change to the list or the switches is followed by a new index, and where a track file has
 * to be written, that happens before the list changes, so a failed write leaves the list as it
 * was. Failures are collected by problem() rather than thrown.
 */
#include "keldamap/tracks/TrackStore.h"

#include "common/AtomicFile.h"
#include "common/SetAside.h"
#include "keldamap/core/PlacesLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <set>

namespace kelda {
namespace {

constexpr qint64 kMaxIndexBytes = 4 << 20;
constexpr std::uint32_t kPalette[] = {0x1E6FE0, 0xE53935, 0x43A047, 0xFB8C00, 0x8E24AA, 0x00897B};

// Only a plain file name of the folder may come out of the index.
bool IsTrackFileName(const QString& name)
{
    // The comparison with fileName() refuses names with a folder part such as "a/b.gpx". The
    // backslash is tested separately because Qt takes it for an ordinary character outside
    // Windows, and the leading dot rules out hidden names.
    return !name.isEmpty() && QFileInfo(name).fileName() == name && !name.contains('\\') &&
           !name.startsWith('.') && name.endsWith(QLatin1String(".gpx"), Qt::CaseInsensitive);
}

QString ColorText(std::uint32_t rgb)
{
    // Padded to six digits so that ParseColor, which insists on seven characters, reads it back:
    // 0x00897B becomes "#00897b".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

bool ParseColor(const QString& text, std::uint32_t& rgb)
{
    if (text.size() != 7 || !text.startsWith('#'))
        return false;
    bool ok = false;
    rgb = text.mid(1).toUInt(&ok, 16);
    return ok;
}

} // namespace

TrackStore::TrackStore(const QString& folder) : folder_(folder)
{
    load();
}

QString TrackStore::pathOf(const QString& file) const
{
    return QDir(folder_).filePath(file);
}

void TrackStore::problem(const QString& message)
{
    LogPlacesProblem(message);
    problems_.push_back(message);
}

const Track* TrackStore::track(int index) const
{
    return index >= 0 && index < count() ? &tracks_[std::size_t(index)] : nullptr;
}

// Fills the track only on success. On failure the reason goes to problem() and the caller decides
// whether to remember the file. The size is checked before reading, so an oversized file is not
// pulled into memory.
bool TrackStore::loadTrack(const QString& file, Track& track)
{
    QFile in(pathOf(file));
    QString why;
    GpxTrack gpx;
    if (!in.open(QIODevice::ReadOnly))
        why = in.errorString();
    else if (in.size() > kMaxGpxBytes)
        why = QStringLiteral("larger than %1 bytes").arg(kMaxGpxBytes);
    else if (ReadGpx(in.readAll(), gpx, &why)) {
        track.file = file;
        track.name = gpx.name;
        track.segments = std::move(gpx.segments);
        return true;
    }
    problem(QStringLiteral("track file %1 skipped: %2").arg(file, why));
    return false;
}

void TrackStore::load()
{
    // Names every valid file the index mentions, including those missing or unreadable, so that
    // the folder scan below neither lists a file twice nor tries a failed one again.
    std::set<QString> known;
    bool rewrite = false;

    QFile indexFile(pathOf(QLatin1String(kIndexFileName)));
    if (indexFile.exists()) {
        QJsonParseError parse{};
        QJsonDocument doc;
        // An index that cannot be opened or is too large leaves the document empty, which the next
        // test treats like broken JSON.
        if (indexFile.open(QIODevice::ReadOnly) && indexFile.size() <= kMaxIndexBytes)
            doc = QJsonDocument::fromJson(indexFile.readAll(), &parse);
        // Closed before it is moved aside, since Windows does not normally let an open file be
        // renamed.
        indexFile.close();
        if (!doc.isObject()) {
            const QString aside = SetAside(indexFile.fileName());
            problem(QStringLiteral("track index %1 is damaged (moved to %2); the track files are "
                                   "listed without it")
                        .arg(QLatin1String(kIndexFileName), QFileInfo(aside).fileName()));
            rewrite = true;
        } else {
            const QJsonObject root = doc.object();
            switches_.show = root.value(QLatin1String("show")).toBool(switches_.show);
            switches_.correct = root.value(QLatin1String("correct")).toBool(switches_.correct);
            switches_.record = root.value(QLatin1String("record")).toBool(switches_.record);
            for (const QJsonValue v : root.value(QLatin1String("tracks")).toArray()) {
                const QJsonObject o = v.toObject();
                const QString file = o.value(QLatin1String("file")).toString();
                // The insertion fails for a name seen before, so of two entries for one file the
                // first wins.
                if (!IsTrackFileName(file) || !known.insert(file).second) {
                    problem(QStringLiteral("track index entry \"%1\" ignored").arg(file));
                    rewrite = true;
                    continue;
                }
                // The colour for an entry that carries none; one stored in the entry replaces it.
                std::uint32_t color = kPalette[tracks_.size() % std::size(kPalette)];
                ParseColor(o.value(QLatin1String("color")).toString(), color);
                const QString name = o.value(QLatin1String("name")).toString();
                if (!QFileInfo::exists(pathOf(file))) {
                    rewrite = true; // deleted behind our back
                    continue;
                }
                Track t;
                if (!loadTrack(file, t)) {
                    // writeIndex() puts these entries back, so the name and colour the user gave
                    // are not lost while the file cannot be read.
                    unreadable_.push_back({file, name, color});
                    continue;
                }
                t.name = name;
                t.color = color;
                tracks_.push_back(std::move(t));
            }
        }
    }

    // Sorted by name, which for files named by newFileName() means by start time, as the name
    // begins with the date.
    QStringList files = QDir(folder_).entryList({QStringLiteral("*.gpx")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (known.count(file))
            continue;
        Track t;
        if (!loadTrack(file, t))
            continue;
        // The name inside the file comes first; a nameless file is listed under its file name
        // without the extension.
        if (t.name.isEmpty())
            t.name = QFileInfo(file).completeBaseName();
        t.color = nextColor();
        tracks_.push_back(std::move(t));
        rewrite = true;
    }
    if (rewrite && QDir(folder_).exists())
        writeIndex();
}

bool TrackStore::writeIndex()
{
    QJsonArray list;
    for (const Track& t : tracks_)
        list.append(QJsonObject{{QStringLiteral("file"), t.file},
                                {QStringLiteral("name"), t.name},
                                {QStringLiteral("color"), ColorText(t.color)}});
    // Written behind the listed tracks, so such an entry moves to the end of the order.
    for (const Unreadable& u : unreadable_)
        list.append(QJsonObject{{QStringLiteral("file"), u.file},
                                {QStringLiteral("name"), u.name},
                                {QStringLiteral("color"), ColorText(u.color)}});
    const QJsonObject root{{QStringLiteral("show"), switches_.show},
                           {QStringLiteral("correct"), switches_.correct},
                           {QStringLiteral("record"), switches_.record},
                           {QStringLiteral("tracks"), list}};
    QString error;
    if (!WriteFileAtomically(pathOf(QLatin1String(kIndexFileName)), QJsonDocument(root).toJson(),
                             &error)) {
        problem(QStringLiteral("track index cannot be written: %1").arg(error));
        return false;
    }
    return true;
}

// The file is rewritten first; if that fails, the list and the index both keep the old name.
bool TrackStore::setName(int index, const QString& name)
{
    if (!track(index))
        return false;
    Track& t = tracks_[std::size_t(index)];
    // The GPX file carries the name too, for other programs that open it.
    if (IsTrackFileName(t.file) && !writeFile(t.file, {name, t.segments}))
        return false;
    t.name = name;
    return writeIndex();
}

bool TrackStore::setColor(int index, std::uint32_t rgb)
{
    if (!track(index))
        return false;
    tracks_[std::size_t(index)].color = rgb & 0xFFFFFF;
    return writeIndex();
}

// The tracks behind the removed one move down by one, so an index held by a caller may afterwards
// mean another track.
bool TrackStore::remove(int index)
{
    if (!track(index))
        return false;
    discardFile(tracks_[std::size_t(index)].file);
    tracks_.erase(tracks_.begin() + index);
    writeIndex();
    return true;
}

void TrackStore::clear()
{
    for (const Track& t : tracks_)
        discardFile(t.file);
    tracks_.clear();
    writeIndex();
}

void TrackStore::setSwitches(const TrackSwitches& switches)
{
    switches_ = switches;
    writeIndex();
}

// Adds a counter from 2 while the name is taken: a second track started at 12:30:00 on 18 December
// 2025 becomes "20251218-123000-2.gpx". The list is asked as well as the disk, because a listed
// track's file may have been deleted from outside.
QString TrackStore::newFileName(const QDateTime& localStart) const
{
    const QString stem = localStart.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString file = stem + QStringLiteral(".gpx");
    for (int n = 2; QFileInfo::exists(pathOf(file)) ||
                    std::any_of(tracks_.begin(), tracks_.end(),
                                [&](const Track& t) { return t.file == file; });
         ++n)
        file = QStringLiteral("%1-%2.gpx").arg(stem).arg(n);
    return file;
}

std::uint32_t TrackStore::nextColor() const
{
    // Chosen by the number of listed tracks, so with six colours the seventh track gets the first
    // one again.
    return kPalette[tracks_.size() % std::size(kPalette)];
}

bool TrackStore::writeFile(const QString& file, const GpxTrack& gpx)
{
    QString error;
    if (!WriteFileAtomically(pathOf(file), WriteGpx(gpx), &error)) {
        problem(QStringLiteral("track file %1 cannot be written: %2").arg(file, error));
        return false;
    }
    return true;
}

// Listed only once its file is written. A failed index write does not undo this: the file is on
// disk, and the next load finds it in the folder scan.
bool TrackStore::add(Track track)
{
    if (!IsTrackFileName(track.file) || !writeFile(track.file, {track.name, track.segments}))
        return false;
    tracks_.push_back(std::move(track));
    writeIndex();
    return true;
}

// A file that does not exist is no problem: a recording can be dropped before its first save.
void TrackStore::discardFile(const QString& file)
{
    const QString path = pathOf(file);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        problem(QStringLiteral("track file %1 cannot be deleted").arg(file));
}

} // namespace kelda
