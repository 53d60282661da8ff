/*
 * Grows bounding boxes, sorts feature classes by their stored number ranges, and interns the
 * strings that sheet records refer to by index.
 */
#include "sheet/SheetModel.h"

#include <algorithm>
#include <unordered_map>

namespace kelda {

void GeoBox::extend(GeoPoint p)
{
    // An empty box must be replaced, not widened: extending the default box by (5, 7) through min
    // and max would keep 0 as its minimum.
    if (isEmpty()) {
        minLon = maxLon = p.lon;
        minLat = maxLat = p.lat;
        return;
    }
    minLon = std::min(minLon, p.lon);
    maxLon = std::max(maxLon, p.lon);
    minLat = std::min(minLat, p.lat);
    maxLat = std::max(maxLat, p.lat);
}

void GeoBox::extend(const GeoBox& b)
{
    if (b.isEmpty())
        return;
    extend(GeoPoint{b.minLon, b.minLat});
    extend(GeoPoint{b.maxLon, b.maxLat});
}

GeometryKind GeometryOf(FeatureClass cls)
{
    const auto v = static_cast<std::uint8_t>(cls);
    if (v < 32)
        return GeometryKind::Area;
    if (v < 64)
        return GeometryKind::Line;
    return GeometryKind::Point;
}

bool IsKnownFeatureClass(std::uint8_t v)
{
    return (v >= 1 && v <= 12) || (v >= 32 && v <= 46) || v == 64 || v == 65;
}

bool IsRoadClass(FeatureClass cls)
{
    const auto v = static_cast<std::uint8_t>(cls);
    // Relies on the road classes being contiguous, 32 to 39; Railway (40) falls outside.
    return v >= static_cast<std::uint8_t>(FeatureClass::Motorway) &&
           v <= static_cast<std::uint8_t>(FeatureClass::Ferry);
}

std::uint32_t StringPool::add(const std::string& text)
{
    auto found = index_.find(text);
    if (found != index_.end())
        return found->second;
    const auto id = static_cast<std::uint32_t>(strings_.size());
    strings_.push_back(text);
    index_.emplace(text, id);
    return id;
}

const std::string& StringPool::at(std::uint32_t index) const
{
    static const std::string empty;
    // kNoString exceeds any real index, so it yields the empty text as well.
    return index < strings_.size() ? strings_[index] : empty;
}

void StringPool::assign(std::vector<std::string> strings)
{
    strings_ = std::move(strings);
    // Assigned strings are not indexed, so a later add() of the same text appends a second copy.
    index_.clear();
}

} // namespace kelda
