/*
 * Turns a track into GPX bytes and back. WriteGpx streams elements in document order into a byte
 * array, while ReadGpx pulls them one at a time and collects points into segments. Its refusals go
 * through Fail, which stores the reason and returns false. ReadGpx clears its output first and
 * fills it as it goes, so after a false return the track may hold segments read before the
 * failure.
 */
#include "keldamap/tracks/GpxFile.h"

#include "sheet/GeoMath.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace kelda {
namespace {

// ISODate has no fraction, so milliseconds are cut: 1500 becomes 1970-01-01T00:00:01Z.
QString TimeText(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toString(Qt::ISODate);
}

// Fixed notation avoids exponents for tiny values, and the decimal point does not follow the
// user's locale. Seven decimals keep latitude to about a centimetre: 59.1 is written as
// 59.1000000.
QString Degrees(double value)
{
    return QString::number(value, 'f', 7);
}

// The constant false lets a caller store the reason and leave in one return statement. A null
// `error` drops the reason.
bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

// A segment without points is written as an empty trkseg, which ReadGpx drops. A track with no
// points gives a document that ReadGpx refuses.
QByteArray WriteGpx(const GpxTrack& track)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    // Both namespaces are declared before the start tag so that they land on the gpx element.
    // Without the default one, the writer would invent a prefix for gpx.
    xml.writeDefaultNamespace(QLatin1String(kGpxNamespace));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                       QStringLiteral("xsi"));
    xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Orvix"));
    xml.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                       QStringLiteral("schemaLocation"),
                       QStringLiteral("http://www.topografix.com/GPX/1/1 "
                                      "http://www.topografix.com/GPX/1/1/gpx.xsd"));

    // Takes the first known time in document order, which need not be the earliest: with no time,
    // 5000 and 3000 it is 5000.
    qint64 firstTime = kNoTime;
    for (const TrackSegment& segment : track.segments)
        for (const TrackPoint& p : segment)
            if (firstTime == kNoTime && p.utcMs != kNoTime)
                firstTime = p.utcMs;
    // The name goes before the time because the GPX schema fixes the order of metadata's children.
    xml.writeStartElement(QStringLiteral("metadata"));
    if (!track.name.isEmpty())
        xml.writeTextElement(QStringLiteral("name"), track.name);
    if (firstTime != kNoTime)
        xml.writeTextElement(QStringLiteral("time"), TimeText(firstTime));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("trk"));
    if (!track.name.isEmpty())
        xml.writeTextElement(QStringLiteral("name"), track.name);
    for (const TrackSegment& segment : track.segments) {
        xml.writeStartElement(QStringLiteral("trkseg"));
        for (const TrackPoint& p : segment) {
            xml.writeStartElement(QStringLiteral("trkpt"));
            xml.writeAttribute(QStringLiteral("lat"), Degrees(p.latitude));
            xml.writeAttribute(QStringLiteral("lon"), Degrees(p.longitude));
            // An unknown time is left out, so that reading the point back gives kNoTime again.
            if (p.utcMs != kNoTime)
                xml.writeTextElement(QStringLiteral("time"), TimeText(p.utcMs));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // trk
    xml.writeEndElement(); // gpx
    xml.writeEndDocument();
    return bytes;
}

bool ReadGpx(const QByteArray& bytes, GpxTrack& out, QString* error)
{
    out = GpxTrack{};
    // Exactly kMaxGpxBytes still passes.
    if (bytes.size() > kMaxGpxBytes)
        return Fail(error, QStringLiteral("larger than %1 bytes").arg(kMaxGpxBytes));
    QXmlStreamReader xml(bytes);
    // Empty input has no root element and also ends here, with the parser's own reason.
    if (!xml.readNextStartElement())
        return Fail(error, QStringLiteral("damaged or not XML: %1").arg(xml.errorString()));
    if (xml.name() != QLatin1String("gpx"))
        return Fail(error, QStringLiteral("not a GPX document"));
    // The namespace is checked on the root alone; the elements below are matched by local name.
    if (xml.namespaceUri() != QLatin1String(kGpxNamespace) ||
        xml.attributes().value(QLatin1String("version")) != QLatin1String("1.1"))
        return Fail(error, QStringLiteral("not GPX 1.1"));

    std::size_t points = 0;
    // Set by the first name read inside a trk, even an empty one. If the first trk has none and
    // the second is called B, the result is B.
    bool haveName = false;
    // Depth-first over the document, keeping only what lies on gpx/trk/trkseg/trkpt.
    while (xml.readNextStartElement()) {
        // Skipping moves past the whole subtree. Without it the next readNextStartElement would
        // step into the children of a waypoint or route.
        if (xml.name() != QLatin1String("trk")) {
            xml.skipCurrentElement();
            continue;
        }
        // The loop ends at the closing tag of this trk or on a parse error. An error ends the
        // outer loops as well and is picked up after them. Segments of several trk elements end up
        // in the same list.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("name") && !haveName) {
                // readElementText already consumes the closing tag, so nothing is left to skip.
                out.name = xml.readElementText(QXmlStreamReader::SkipChildElements);
                haveName = true;
                continue;
            }
            if (xml.name() != QLatin1String("trkseg")) {
                xml.skipCurrentElement();
                continue;
            }
            TrackSegment segment;
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("trkpt")) {
                    xml.skipCurrentElement();
                    continue;
                }
                bool latOk = false, lonOk = false;
                TrackPoint p;
                // The attributes must be read before moving on to the children, as they belong to
                // the current start tag. A missing one converts as an empty string and clears its
                // flag, and one such point refuses the whole document.
                p.latitude = xml.attributes().value(QLatin1String("lat")).toDouble(&latOk);
                p.longitude = xml.attributes().value(QLatin1String("lon")).toDouble(&lonOk);
                if (!latOk || !lonOk || !ValidLonLat(p.longitude, p.latitude))
                    return Fail(error, QStringLiteral("a track point without a valid position at "
                                                      "line %1")
                                           .arg(xml.lineNumber()));
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("time")) {
                        // An offset in the text is honoured: 08:00:00+08:00 and 00:00:00Z give the
                        // same utcMs. Text that does not parse leaves utcMs as it was and keeps
                        // the point.
                        const QDateTime t = QDateTime::fromString(
                            xml.readElementText(QXmlStreamReader::SkipChildElements),
                            Qt::ISODateWithMs);
                        if (t.isValid())
                            p.utcMs = t.toMSecsSinceEpoch();
                    } else {
                        xml.skipCurrentElement();
                    }
                }
                // Counts across tracks and segments: point 2000000 is accepted, the next one
                // refuses the document.
                if (++points > kMaxGpxPoints)
                    return Fail(error,
                                QStringLiteral("more than %1 track points").arg(kMaxGpxPoints));
                segment.push_back(p);
            }
            // Dropping empty segments guarantees that each one in `out` has a front and a back.
            if (!segment.empty())
                out.segments.push_back(std::move(segment));
        }
    }
    // A document cut off halfway fails here even if its points so far were good.
    if (xml.hasError())
        return Fail(
            error,
            QStringLiteral("damaged at line %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
    if (points == 0)
        return Fail(error, QStringLiteral("no track points"));
    return true;
}

} // namespace kelda
