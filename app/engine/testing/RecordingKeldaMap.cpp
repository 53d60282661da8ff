/*
 * Logs commands, plays back scripted answers and formats the log for assertions. Record adds a
 * call and then asks Query, which finds the script by operation name and moves its cursor on. The
 * three methods with out values at the end read the test's own data members and touch neither log
 * nor scripts.
 */
#include "engine/testing/RecordingKeldaMap.h"

#include <QStringList>

QString RecordingKeldaMap::Call::ToString() const
{
    QStringList parts;
    for (const QVariant& arg : args) {
        // Quotes keep the text "1" apart from the number 1 in a trace.
        if (arg.typeId() == QMetaType::QString)
            parts << '"' + arg.toString() + '"';
        else
            parts << arg.toString();
    }
    return name + '(' + parts.join(", ") + ')';
}

void RecordingKeldaMap::SetResult(const QString& operation, const QVariant& value)
{
    SetResults(operation, {value});
}

void RecordingKeldaMap::SetResults(const QString& operation, const QVariantList& values)
{
    results_[operation] = values;
    // A new script starts at its first value, even if the old one was partly used.
    resultCursor_[operation] = 0;
}

QStringList RecordingKeldaMap::Trace(const QStringList& filter) const
{
    QStringList trace;
    for (const Call& call : calls_) {
        if (filter.isEmpty() || filter.contains(call.name))
            trace << call.ToString();
    }
    return trace;
}

int RecordingKeldaMap::CallCount(const QString& operation) const
{
    int count = 0;
    for (const Call& call : calls_)
        count += call.name == operation ? 1 : 0;
    return count;
}

QVariant RecordingKeldaMap::Record(const QString& operation, QVariantList args)
{
    calls_.push_back({operation, std::move(args)});
    // The arguments were moved into the log, so the query reads them from there.
    return Query(operation, calls_.back().args);
}

QVariant RecordingKeldaMap::Query(const QString& operation, const QVariantList& /*args*/) const
{
    const auto scripted = results_.constFind(operation);
    // The invalid variant becomes 0, false or an empty string in the caller's value<T>().
    if (scripted == results_.constEnd() || scripted->isEmpty())
        return {};
    int& cursor = resultCursor_[operation];
    const QVariant value = scripted->at(cursor);
    // The cursor stops on the last value: {1, 2} answers 1, 2, 2 and so on.
    if (cursor + 1 < scripted->size())
        ++cursor;
    return value;
}

QString RecordingKeldaMap::GetLayerInfo(int group, int layer, int& visible) const
{
    // An unknown pair gives an empty name and visible 0.
    const LayerInfo info = layers.value({group, layer});
    visible = info.visible;
    return info.name;
}

QString RecordingKeldaMap::GetRoadBookItem(int row, int& turnCode, int& distance)
{
    // The out values are set for a bad row too, so the caller does not read old numbers.
    if (row < 0 || row >= static_cast<int>(roadBook.size())) {
        turnCode = 0;
        distance = 0;
        return {};
    }
    const RoadBookRow& item = roadBook[static_cast<std::size_t>(row)];
    turnCode = item.turnCode;
    distance = item.distance;
    return item.name;
}

const std::uint8_t* RecordingKeldaMap::GetRouteData(int& length)
{
    // Length and pointer describe the buffer of `routeData`, which the test owns; the pointer
    // holds until that array changes.
    length = static_cast<int>(routeData.size());
    return routeData.isEmpty() ? nullptr
                               : reinterpret_cast<const std::uint8_t*>(routeData.constData());
}
