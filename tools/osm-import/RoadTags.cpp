/*
 * Turns the tags of one way into a road record, or into nothing when cars do not drive on it. The
 * highway value decides the class first, and an unknown class ends the work before other tags are
 * read. Direction, structure flags, speed, access and name are then filled in independently of
 * each other. The speed falls back to a table by highway value when the tagged one cannot be used.
 */
#include "RoadTags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace osmimport {
namespace {

using kelda::FeatureClass;

// "motorway_link" becomes "motorway"; a bare "_link" stays as it is, since nothing would be left
// of it.
std::string WithoutLinkSuffix(const std::string& highway)
{
    constexpr const char* kLink = "_link";
    const std::size_t n = std::strlen(kLink);
    if (highway.size() > n && highway.compare(highway.size() - n, n, kLink) == 0)
        return highway.substr(0, highway.size() - n);
    return highway;
}

} // namespace

bool Is(const char* value, std::initializer_list<const char*> any)
{
    if (!value)
        return false;
    for (const char* v : any)
        if (!std::strcmp(value, v))
            return true;
    return false;
}

// Slip roads share the class of their main road. The smaller classes are compared with the full
// value, so "residential_link" gives nullopt.
std::optional<FeatureClass> RoadClassOf(const std::string& highway)
{
    const std::string base = WithoutLinkSuffix(highway);
    if (base == "motorway")
        return FeatureClass::Motorway;
    if (base == "trunk")
        return FeatureClass::Trunk;
    if (base == "primary")
        return FeatureClass::Primary;
    if (base == "secondary")
        return FeatureClass::Secondary;
    if (base == "tertiary")
        return FeatureClass::Tertiary;
    if (highway == "unclassified" || highway == "residential")
        return FeatureClass::Residential;
    if (highway == "living_street" || highway == "service")
        return FeatureClass::Service;
    return std::nullopt;
}

std::uint16_t ParseMaxSpeed(const std::string& value)
{
    const char* text = value.c_str();
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // The negated comparison also turns away NaN, which strtod accepts as a number. The limit of
    // 300 applies to the number as written, before miles are converted.
    if (end == text || !(number > 0) || number > 300)
        return 0;
    while (*end == ' ')
        ++end;
    // "40 mph" gives 40 * 1.609344 = 64.37, rounded to 64.
    if (!std::strcmp(end, "mph"))
        return static_cast<std::uint16_t>(std::lround(number * 1.609344));
    if (!*end || !std::strcmp(end, "km/h") || !std::strcmp(end, "kmh") || !std::strcmp(end, "kph"))
        return static_cast<std::uint16_t>(std::lround(number));
    // Any other rest makes the value unusable, as in "60;80", where the number ends at the
    // semicolon.
    return 0;
}

// Looks up the full highway value, link suffix included, so a motorway gets 100 and its slip road
// 60.
std::uint16_t DefaultSpeedKmh(const std::string& highway)
{
    struct Limit
    {
        const char* highway;
        std::uint16_t kmh;
    };
    // Expressways 100 (their usual limit, 120 at most), national and urban arterial roads 80
    // and 60, smaller roads down to the 30 km/h of a road without a centre line.
    static const Limit kLimits[] = {
        {"motorway", 100},     {"motorway_link", 60}, {"trunk", 80},        {"trunk_link", 50},
        {"primary", 60},       {"primary_link", 40},  {"secondary", 50},    {"secondary_link", 40},
        {"tertiary", 40},      {"tertiary_link", 30}, {"unclassified", 30}, {"residential", 30},
        {"living_street", 20}, {"service", 20},
    };
    for (const Limit& l : kLimits)
        if (highway == l.highway)
            return l.kmh;
    return 30;
}

std::optional<RoadTags> ReadRoadTags(const TagLookup& tag)
{
    const char* highway = tag("highway");
    if (!highway)
        return std::nullopt;
    const auto cls = RoadClassOf(highway);
    if (!cls)
        return std::nullopt;
    if (Is(tag("area"), {"yes"}))
        return std::nullopt; // a square drawn as a closed way, not a road

    RoadTags road;
    road.cls = *cls;

    const char* oneway = tag("oneway");
    // The full value is compared below, so a motorway_link is not taken as one-way without a tag
    // of its own.
    const bool roundabout = Is(tag("junction"), {"roundabout", "circular"});
    // Roundabouts and motorways are one-way unless tagged otherwise.
    const bool impliedOneWay =
        !Is(oneway, {"no", "false", "0"}) && (roundabout || !std::strcmp(highway, "motorway"));
    // The reverse direction is tested first, so that an implied forward direction cannot override
    // an explicit "-1". At most one of the two direction flags is set.
    if (Is(oneway, {"-1", "reverse"}))
        road.flags |= kelda::kOneWayBackward;
    else if (Is(oneway, {"yes", "1", "true"}) || impliedOneWay)
        road.flags |= kelda::kOneWayForward;

    if (tag("tunnel") && !Is(tag("tunnel"), {"no"}))
        road.flags |= kelda::kTunnel;
    if (tag("bridge") && !Is(tag("bridge"), {"no"}))
        road.flags |= kelda::kBridge;
    if (Is(tag("toll"), {"yes"}))
        road.flags |= kelda::kToll;

    const char* maxspeed = tag("maxspeed");
    road.speedKmh = maxspeed ? ParseMaxSpeed(maxspeed) : 0;
    // Zero stands for both a missing and an unreadable maxspeed, so either one ends in the
    // default.
    if (!road.speedKmh)
        road.speedKmh = DefaultSpeedKmh(highway);

    // One refusing key is enough to keep the road out of routing; the road itself is still
    // returned.
    road.routable = !Is(tag("access"), {"no", "private"}) &&
                    !Is(tag("motor_vehicle"), {"no", "private"}) &&
                    !Is(tag("motorcar"), {"no", "private"});

    const char* zh = tag("name:zh");
    const char* name = zh && *zh ? zh : tag("name");
    const char* ref = tag("ref");
    if (name && *name)
        road.name = name;
    // Name "A" with ref "G6" gives "A(G6)"; without a name the ref alone becomes the name.
    if (ref && *ref)
        road.name = road.name.empty() ? std::string(ref) : road.name + "(" + ref + ")";
    return road;
}

} // namespace osmimport
