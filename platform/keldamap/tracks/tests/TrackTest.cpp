/*
 * Exercises the GPX reader and writer, the track store, the recorder and the replay with
 * googletest. Line builds synthetic segments, WriteBytes plants files on disk, and CheckGpx11
 * checks written GPX by its own rules, so a fault that WriteGpx and ReadGpx share still shows. The
 * store and recorder tests work in a temporary folder and reopen it with a fresh TrackStore, which
 * proves what reached the disk rather than what memory held. Time goes in as plain numbers, so
 * recording gaps and replay steps need no waiting.
 */
#include "keldamap/tracks/GpxFile.h"
#include "keldamap/tracks/TrackRecorder.h"
#include "keldamap/tracks/TrackReplay.h"
#include "keldamap/tracks/TrackStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

using namespace kelda;

namespace {

constexpr qint64 kT0 = 1766032200000; // 2025-12-18 04:30:00 UTC

// Points run east in steps of 0.001 degree, about 86 m at latitude 39.7, and stepMs apart in time.
// With kNoTime as t0 the whole segment is untimed: the step must not be added to that marker, or
// the later points would seem to have a time.
TrackSegment Line(int points, double lon0, double lat, qint64 t0 = kT0, qint64 stepMs = 1000)
{
    TrackSegment s;
    for (int i = 0; i < points; ++i)
        s.push_back({lon0 + 0.001 * i, lat, t0 == kNoTime ? kNoTime : t0 + stepMs * i});
    return s;
}

// WriteOnly truncates an existing file, so this also replaces an index. The file is closed when f
// goes out of scope, so the bytes can be read back as soon as the call returns.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The parts of the GPX 1.1 schema a track file uses: which children each element may have, in
// the order the schema's sequences give them.
const std::map<QString, QStringList>& GpxChildren()
{
    static const std::map<QString, QStringList> children = {
        {"gpx", {"metadata", "wpt", "rte", "trk", "extensions"}},
        {"metadata",
         {"name", "desc", "author", "copyright", "link", "time", "keywords", "bounds",
          "extensions"}},
        {"trk", {"name", "cmt", "desc", "src", "link", "number", "type", "extensions", "trkseg"}},
        {"trkseg", {"trkpt", "extensions"}},
        {"trkpt",
         {"ele", "time", "magvar", "geoidheight", "name", "cmt", "desc", "src", "link", "sym",
          "type", "fix", "sat", "hdop", "vdop", "pdop", "ageofdgpsdata", "dgpsid", "extensions"}},
    };
    return children;
}

// Checks the element and its subtree against GpxChildren; returns a fault or an empty text.
QString CheckElement(QXmlStreamReader& xml)
{
    // The name is copied because the reader moves on to the children while the messages below
    // still need the parent's name.
    const QString name = xml.name().toString();
    if (xml.namespaceUri() != QLatin1String(kGpxNamespace))
        return name + " is outside the GPX namespace";
    if (name == "trkpt") {
        bool latOk, lonOk;
        const double lat = xml.attributes().value("lat").toDouble(&latOk);
        const double lon = xml.attributes().value("lon").toDouble(&lonOk);
        if (!latOk || !lonOk || lat < -90 || lat > 90 || lon < -180 || lon >= 180)
            return "trkpt without a valid lat and lon";
    }
    const auto rule = GpxChildren().find(name);
    // Place of the previous child in the parent's sequence. Places may only stay or grow: in a
    // trkpt, time (1) followed by ele (0) is refused.
    int last = -1;
    while (xml.readNextStartElement()) {
        const QString child = xml.name().toString();
        // An element without an entry in the table, such as name, may hold text but no child
        // elements.
        if (rule == GpxChildren().end())
            return name + " has a child " + child;
        const int at = int(rule->second.indexOf(child));
        if (at < 0 || at < last)
            return child + " is out of place in " + name;
        // Only neighbours need this test, since a repeat after some later element already fails
        // the order check. The four names listed may occur several times in a row.
        if (at == last && child != "trkseg" && child != "trkpt" && child != "trk" &&
            child != "link")
            return child + " repeats in " + name;
        last = at;
        if (child == "time") {
            // readElementText consumes the element up to its end tag, so the loop goes on with the
            // next sibling and must not recurse into it.
            const QString text = xml.readElementText();
            if (!QDateTime::fromString(text, Qt::ISODate).isValid() || !text.endsWith('Z'))
                return "time " + text + " is not a UTC dateTime";
            continue;
        }
        // The recursion returns with the reader on the child's end tag, which is where
        // readNextStartElement has to resume to find the next sibling.
        const QString fault = CheckElement(xml);
        if (!fault.isEmpty())
            return fault;
    }
    return {};
}

QString CheckGpx11(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    // CheckElement works on the element the reader stands on, so the root has to be entered first.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("gpx"))
        return "no gpx root";
    if (xml.attributes().value("version") != QLatin1String("1.1") ||
        xml.attributes().value("creator").isEmpty())
        return "gpx lacks version 1.1 or creator";
    const QString fault = CheckElement(xml);
    if (!fault.isEmpty())
        return fault;
    // Malformed XML also makes readNextStartElement return false, which CheckElement takes for the
    // end of an element. Only the reader's error state tells the two apart.
    return xml.hasError() ? xml.errorString() : QString();
}

} // namespace

TEST(GpxFileTest, RoundTripIsValidGpx11)
{
    GpxTrack track;
    // The name mixes multi-byte text with characters that XML must escape, so it survives only if
    // writer and reader agree on both encoding and escaping.
    track.name = QString::fromUtf8("上班 <早> & 晚");
    // One timed segment in the north and one untimed in the south: the signs, the segment split
    // and the absence of times must all come back.
    track.segments = {Line(3, 116.3912345, 39.9071234), Line(2, 116.5, -33.8, kNoTime)};
    const QByteArray bytes = WriteGpx(track);
    EXPECT_EQ(CheckGpx11(bytes), QString());

    GpxTrack back;
    QString error;
    ASSERT_TRUE(ReadGpx(bytes, back, &error)) << error.toStdString();
    EXPECT_EQ(back.name, track.name);
    ASSERT_EQ(back.segments.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
        ASSERT_EQ(back.segments[s].size(), track.segments[s].size());
        for (std::size_t i = 0; i < back.segments[s].size(); ++i) {
            // 1e-7 degree is about 1 cm of latitude, and the inputs have seven decimals, so a
            // writer that kept only six would fail here.
            EXPECT_NEAR(back.segments[s][i].longitude, track.segments[s][i].longitude, 1e-7);
            EXPECT_NEAR(back.segments[s][i].latitude, track.segments[s][i].latitude, 1e-7);
            EXPECT_EQ(back.segments[s][i].utcMs, track.segments[s][i].utcMs);
        }
    }
}

TEST(GpxFileTest, ReadsOtherToolsFilesAndRefusesWhatIsNotAGpx11Track)
{
    GpxTrack out;
    const QByteArray foreign = R"(<?xml version="1.0"?>
<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1" creator="x">
 <wpt lat="1" lon="2"><name>w</name></wpt>
 <trk><name>a</name><trkseg>
  <trkpt lat="39.9" lon="116.4"><ele>50</ele><time>2025-12-18T04:30:00.500+08:00</time>
   <extensions><speed>3</speed></extensions></trkpt>
 </trkseg></trk>
 <trk><name>b</name><trkseg><trkpt lat="39.91" lon="116.41"/></trkseg></trk>
</gpx>)";
    ASSERT_TRUE(ReadGpx(foreign, out));
    EXPECT_EQ(out.name, QStringLiteral("a"));
    // The two trk elements become two segments of one track, named after the first; the waypoint
    // adds neither a segment nor a name.
    ASSERT_EQ(out.segments.size(), 2u);
    // 04:30:00.500 at +08:00 is 20:30:00.500 UTC on the day before, so both the offset and the
    // half second must be honoured.
    EXPECT_EQ(
        out.segments[0][0].utcMs,
        QDateTime::fromString("2025-12-17T20:30:00.500Z", Qt::ISODateWithMs).toMSecsSinceEpoch());

    const QByteArray valid = WriteGpx({"t", {Line(3, 116, 39)}});
    const struct
    {
        const char* what;
        QByteArray bytes;
    } refused[] = {
        {"empty", ""},
        {"not XML", "PK\x03\x04 zip"},
        {"truncated", valid.left(valid.size() - 40)},
        {"GPX 1.0", R"(<gpx xmlns="http://www.topografix.com/GPX/1/0" version="1.0">
            <trk><trkseg><trkpt lat="1" lon="1"/></trkseg></trk></gpx>)"},
        {"KML", R"(<kml xmlns="http://www.opengis.net/kml/2.2"><Placemark/></kml>)"},
        {"latitude out of range",
         R"(<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1">
            <trk><trkseg><trkpt lat="91" lon="1"/></trkseg></trk></gpx>)"},
        {"no position", R"(<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1">
            <trk><trkseg><trkpt lat="x"/></trkseg></trk></gpx>)"},
        {"no points", R"(<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1">
            <trk><name>n</name></trk></gpx>)"},
    };
    for (const auto& c : refused) {
        QString error;
        EXPECT_FALSE(ReadGpx(c.bytes, out, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST(TrackStoreTest, ListsIndexedTracksRecoversStrayFilesAndSkipsDamagedOnes)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("tracks");
    {
        // The inner scope destroys this store, so the checks further down see only what it left in
        // the folder.
        TrackStore store(folder);
        ASSERT_TRUE(store.add({"20251218-123000.gpx", "first", 0xFF8000, {Line(3, 116, 39)}}));
        ASSERT_TRUE(store.add({"20251218-140000.gpx", "second", 0x0000FF, {Line(2, 117, 39)}}));
        ASSERT_TRUE(store.setName(1, QString::fromUtf8("回家")));
        ASSERT_TRUE(store.setColor(0, 0x102030));
    }
    // Baseline: the untouched folder reports nothing, so the problems counted later come from the
    // files and the entry planted below.
    ASSERT_TRUE(TrackStore(folder).problems().isEmpty());
    // A recording cut off before it was listed, a damaged file, a file of another kind, and an
    // index entry pointing outside the folder.
    WriteBytes(folder + "/20251219-080000.gpx", WriteGpx({"stray", {Line(4, 118, 39)}}));
    WriteBytes(folder + "/broken.gpx", WriteGpx({"b", {Line(4, 118, 39)}}).left(200));
    WriteBytes(folder + "/notes.gpx", "<html><body>hello</body></html>");
    WriteBytes(dir.filePath("outside.gpx"), WriteGpx({"o", {Line(2, 1, 1)}}));
    {
        QFile index(folder + "/tracks.json");
        ASSERT_TRUE(index.open(QIODevice::ReadOnly));
        QByteArray json = index.readAll();
        index.close();
        // The entry goes in front of the existing ones and ends with a comma, which keeps the JSON
        // valid. The match depends on the exact spacing in the index; if that changed, nothing
        // would be inserted and the check for ../outside.gpx would fail.
        json.replace("\"tracks\": [", "\"tracks\": [{\"file\": \"../outside.gpx\"},");
        WriteBytes(folder + "/tracks.json", json);
    }

    TrackStore store(folder);
    // The two listed tracks and the stray one. The entry that points outside adds no track and
    // does not shift the positions of those after it.
    ASSERT_EQ(store.count(), 3);
    EXPECT_EQ(store.track(0)->name, QStringLiteral("first"));
    EXPECT_EQ(store.track(0)->color, 0x102030u);
    EXPECT_EQ(store.track(1)->name, QString::fromUtf8("回家"));
    {
        // Renaming must reach the GPX file and not just the index, because the name in the file is
        // what remains when the index is lost.
        QFile renamed(folder + "/20251218-140000.gpx");
        ASSERT_TRUE(renamed.open(QIODevice::ReadOnly));
        GpxTrack gpx;
        ASSERT_TRUE(ReadGpx(renamed.readAll(), gpx));
        EXPECT_EQ(gpx.name, QString::fromUtf8("回家"));
    }
    EXPECT_EQ(store.track(2)->name, QStringLiteral("stray"));
    EXPECT_EQ(store.track(2)->segments[0].size(), 4u);
    // The index entry is reported first, then the two unreadable files.
    ASSERT_EQ(store.problems().size(), 3);
    EXPECT_TRUE(store.problems()[0].contains("../outside.gpx"));
    EXPECT_TRUE(store.problems()[1].contains("broken.gpx"));
    EXPECT_TRUE(store.problems()[2].contains("notes.gpx"));
    EXPECT_TRUE(QFile::exists(folder + "/broken.gpx")); // left for the user

    ASSERT_TRUE(store.remove(0));
    EXPECT_FALSE(QFile::exists(folder + "/20251218-123000.gpx"));
    store.clear();
    // A readable GPX file left behind would be recovered as a stray track, so a count of zero also
    // shows that clear deleted the track files.
    EXPECT_EQ(TrackStore(folder).count(), 0);
}

TEST(TrackStoreTest, DamagedIndexFallsBackToTheFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("tracks");
    ASSERT_TRUE(TrackStore(folder).add({"a.gpx", "a", 1, {Line(2, 116, 39)}}));
    // The JSON stops inside the array, so it cannot be parsed and the list has to be rebuilt from
    // a.gpx.
    WriteBytes(folder + "/tracks.json", "{\"tracks\": [");
    TrackStore store(folder);
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.track(0)->name, QStringLiteral("a")); // the name inside the GPX file
    EXPECT_TRUE(QFile::exists(folder + "/tracks.json.damaged"));

    // A second damage keeps the first copy.
    WriteBytes(folder + "/tracks.json", "second");
    // Opening the store is what sets the damaged index aside, so this line must run before the two
    // copies are opened below.
    EXPECT_EQ(TrackStore(folder).count(), 1);
    QFile first(folder + "/tracks.json.damaged");
    QFile second(folder + "/tracks.json.damaged-2");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("{\"tracks\": ["));
    EXPECT_EQ(second.readAll(), QByteArray("second"));
}

TEST(TrackRecorderTest, FixesMakeTracksThatEndOnGapsQuietAndStop)
{
    QTemporaryDir dir;
    TrackStore store(dir.filePath("tracks"));
    TrackRecorder recorder(store);
    // The local clock, separate from the receiver's times in the points. It moves one second per
    // fix throughout, so the split below can only come from the receiver's times.
    qint64 now = 0;
    for (const TrackPoint& p : Line(5, 116.0, 39.7)) {
        recorder.addFix(p, now += 1000);
        recorder.addFix(p, now); // the same fix again adds nothing
    }
    // The receiver's clock jumps by two minutes: a new track.
    for (const TrackPoint& p : Line(3, 116.1, 39.7, kT0 + 125000))
        recorder.addFix(p, now += 1000);
    // Only the finished track is listed; the three points of the second are still held by the
    // recorder.
    EXPECT_EQ(store.count(), 1);
    EXPECT_EQ(recorder.points().size(), 3u);
    // The limit itself still counts as active: a silence of exactly kQuietMs goes on recording,
    // and one millisecond more ends it.
    recorder.endIfQuiet(now + TrackRecorder::kQuietMs);
    EXPECT_TRUE(recorder.active());
    recorder.endIfQuiet(now + TrackRecorder::kQuietMs + 1);
    EXPECT_FALSE(recorder.active());
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.track(0)->segments[0].size(), 5u);
    EXPECT_EQ(store.track(1)->segments[0].size(), 3u);
    // Named after the receiver's (China) time of its first fix.
    EXPECT_EQ(store.track(0)->name, QString::fromUtf8("轨迹 2025-12-18 12:30"));
    EXPECT_EQ(store.track(0)->file, QStringLiteral("20251218-123000.gpx"));
    EXPECT_NE(store.track(0)->color, store.track(1)->color);

    recorder.addFix({116.2, 39.7, kNoTime}, now += 1000);
    EXPECT_EQ(recorder.end(), -1); // a single point is no track
    EXPECT_EQ(store.count(), 2);
}

TEST(TrackRecorderTest, CrashWhileRecordingKeepsTheSavedPart)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("tracks");
    // The recording runs in a child process. _Exit skips the destructors there, so neither the
    // recorder nor the store can save anything on the way out, and only what was written during
    // recording survives.
    EXPECT_EXIT(
        {
            TrackStore store(folder);
            TrackRecorder recorder(store);
            qint64 now = 0;
            for (const TrackPoint& p : Line(TrackRecorder::kSaveEveryPoints + 5, 116, 39.7))
                recorder.addFix(p, now += 1000);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    TrackStore store(folder);
    ASSERT_EQ(store.count(), 1);
    // The five points after the last periodic save are lost, and the rest form a complete,
    // readable track.
    EXPECT_EQ(store.track(0)->segments[0].size(), std::size_t(TrackRecorder::kSaveEveryPoints));
}

TEST(TrackReplayTest, StateMachine)
{
    TrackReplay replay;
    EXPECT_EQ(replay.state(), TrackReplay::None);
    EXPECT_FALSE(replay.control(1, 1));
    EXPECT_FALSE(replay.start({}, 1));

    // Three points a second apart, then a 60 s stop cut to kMaxPauseMs, then one more point.
    TrackSegment s = Line(3, 116.0, 39.7);
    s.push_back({116.003, 39.7, s.back().utcMs + 60000});
    ASSERT_TRUE(replay.start({s}, 1));
    EXPECT_EQ(replay.state(), TrackReplay::Running);
    double lon, lat, course;
    // Half of the first one-second step, so the vehicle is midway between 116.000 and 116.001,
    // heading east.
    replay.advance(500);
    ASSERT_TRUE(replay.vehicle(lon, lat, course));
    EXPECT_NEAR(lon, 116.0005, 1e-9);
    EXPECT_NEAR(course, 90, 0.01);

    ASSERT_TRUE(replay.control(1, 1));
    EXPECT_EQ(replay.state(), TrackReplay::Paused);
    // Paused time is discarded rather than saved up: the position stays the same and the replay
    // later resumes from 500 ms.
    replay.advance(5000);
    replay.vehicle(lon, lat, course);
    EXPECT_NEAR(lon, 116.0005, 1e-9);
    ASSERT_TRUE(replay.control(1, 1));
    EXPECT_EQ(replay.state(), TrackReplay::Running);

    // The track lasts 2000 ms plus the shortened stop. With 500 ms already played, this stops one
    // millisecond short of the end, and the next step of 1 must finish it.
    replay.advance(2000 + TrackReplay::kMaxPauseMs - 500 - 1);
    EXPECT_EQ(replay.state(), TrackReplay::Running);
    replay.advance(1);
    EXPECT_EQ(replay.state(), TrackReplay::Finished);
    replay.vehicle(lon, lat, course);
    EXPECT_NEAR(lon, 116.003, 1e-9);
    // Reaching the end leaves the vehicle fully visible, unlike a stop, which fades it.
    EXPECT_DOUBLE_EQ(replay.opacity(), 1);

    // Play after the end starts again; stop fades the vehicle out; end removes the replay.
    ASSERT_TRUE(replay.control(1, 1));
    EXPECT_EQ(replay.state(), TrackReplay::Running);
    replay.vehicle(lon, lat, course);
    EXPECT_NEAR(lon, 116.0, 1e-9);
    // The second argument is the length of the fade here: after 250 of 500 ms the opacity is 0.5,
    // and after 550 ms the vehicle is gone.
    ASSERT_TRUE(replay.control(2, 500));
    EXPECT_EQ(replay.state(), TrackReplay::Finished);
    // A replay that has already finished refuses another stop.
    EXPECT_FALSE(replay.control(2, 500));
    replay.advance(250);
    EXPECT_NEAR(replay.opacity(), 0.5, 1e-9);
    EXPECT_TRUE(replay.animating());
    replay.advance(300);
    EXPECT_FALSE(replay.vehicle(lon, lat, course));
    EXPECT_FALSE(replay.animating());
    ASSERT_TRUE(replay.control(3, 1));
    EXPECT_EQ(replay.state(), TrackReplay::None);
    EXPECT_FALSE(replay.control(3, 1));
    EXPECT_FALSE(replay.control(9, 0));
}

TEST(TrackReplayTest, TheFirstFramePointsAlongTheTrack)
{
    // The receiver stood still for two fixes before the car drove north.
    TrackSegment s = {{116.0, 39.7, 0}, {116.0, 39.7, 1000}, {116.0, 39.701, 2000}};
    TrackReplay replay;
    ASSERT_TRUE(replay.start({s}, 1));
    // Starting from -1 makes the test fail if vehicle leaves the course unset.
    double lon, lat, course = -1;
    ASSERT_TRUE(replay.vehicle(lon, lat, course));
    // The first two points coincide and give no direction, so the course has to come from the
    // first step that moves: north here, west in the second track.
    EXPECT_NEAR(course, 0, 0.01);
    s = {{116.0, 39.7, 0}, {116.0, 39.7, 1000}, {115.999, 39.7, 2000}};
    ASSERT_TRUE(replay.start({s}, 1));
    ASSERT_TRUE(replay.vehicle(lon, lat, course));
    EXPECT_NEAR(course, 270, 0.01);
}

TEST(TrackReplayTest, UntimedTracksDriveAtTheSetPaceAndSpeedMultiplies)
{
    TrackReplay replay;
    // 0.01 degree of latitude is about 1112 m: 66.7 s at 60 km/h, a third of that at speed 3.
    ASSERT_TRUE(replay.start({{{116, 39.70, kNoTime}, {116, 39.71, kNoTime}}}, 3));
    // The drive takes about 22.24 s at speed 3, so it still runs at 22.0 s and is over at 22.3 s.
    replay.advance(22000);
    EXPECT_EQ(replay.state(), TrackReplay::Running);
    double lon, lat, course;
    replay.vehicle(lon, lat, course);
    EXPECT_NEAR(course, 0, 1e-6);
    replay.advance(300);
    EXPECT_EQ(replay.state(), TrackReplay::Finished);
}
