/*
 * Decompresses a bzip2 file in 64 KiB pieces and feeds each to expat, whose callbacks gather node
 * ids and ways in one Reader. Counting waits until the whole file has parsed, since a way can be
 * judged by its nodes only once every node id is known. The caller's counts are therefore written
 * after a complete read, and a failed one leaves them as they were.
 */
#include "OsmXmlCounts.h"

#include <bzlib.h>
#include <cstdio>
#include <cstring>
#include <expat.h>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

namespace {

struct Way
{
    std::map<std::string, std::string> tags;
    std::vector<long long> refs;
};

struct Reader
{
    std::unordered_set<long long> nodes;
    std::vector<Way> ways;
    // Tags also sit on nodes and relations, so this flag keeps them off the way read last. It also
    // guarantees that ways.back() exists when Start uses it.
    bool inWay = false;
};

const char* Attribute(const char** attributes, const char* name)
{
    for (int i = 0; attributes[i]; i += 2)
        if (!std::strcmp(attributes[i], name))
            return attributes[i + 1];
    return nullptr;
}

void Start(void* data, const char* element, const char** attributes)
{
    auto& r = *static_cast<Reader*>(data);
    if (!std::strcmp(element, "node")) {
        r.nodes.insert(std::atoll(Attribute(attributes, "id")));
    } else if (!std::strcmp(element, "way")) {
        r.ways.emplace_back();
        r.inWay = true;
    } else if (r.inWay && !std::strcmp(element, "nd")) {
        r.ways.back().refs.push_back(std::atoll(Attribute(attributes, "ref")));
    } else if (r.inWay && !std::strcmp(element, "tag")) {
        r.ways.back().tags[Attribute(attributes, "k")] = Attribute(attributes, "v");
    }
}

void End(void* data, const char* element)
{
    if (!std::strcmp(element, "way"))
        static_cast<Reader*>(data)->inWay = false;
}

// A missing key reads as an empty string, so callers can compare values without a separate test
// for presence.
std::string Tag(const Way& w, const char* key)
{
    const auto it = w.tags.find(key);
    return it == w.tags.end() ? std::string() : it->second;
}

} // namespace

bool CountOsmXml(const std::filesystem::path& bz2File, OsmXmlCounts& out, std::string& error)
{
    FILE* file = std::fopen(bz2File.c_str(), "rb");
    if (!file) {
        error = "cannot open " + bz2File.string();
        return false;
    }
    int status = BZ_OK;
    BZFILE* bz = BZ2_bzReadOpen(&status, file, 0, 0, nullptr, 0);
    Reader reader;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, Start, End);
    char buffer[1 << 16];
    bool ok = status == BZ_OK;
    while (ok) {
        const int n = BZ2_bzRead(&status, bz, buffer, sizeof buffer);
        if (status != BZ_OK && status != BZ_STREAM_END) {
            error = "bzip2 error";
            ok = false;
            break;
        }
        // The piece that ends the stream can still carry bytes, so it is parsed too. Passing last
        // as the final flag makes expat report a document that stops halfway.
        const bool last = status == BZ_STREAM_END;
        if (XML_Parse(parser, buffer, n, last) == XML_STATUS_ERROR) {
            error = XML_ErrorString(XML_GetErrorCode(parser));
            ok = false;
        }
        if (last)
            break;
    }
    XML_ParserFree(parser);
    BZ2_bzReadClose(&status, bz);
    std::fclose(file);
    if (!ok)
        return false;

    static const std::set<std::string> kMain = {
        "motorway",     "motorway_link", "trunk",          "trunk_link", "primary",
        "primary_link", "secondary",     "secondary_link", "tertiary",   "tertiary_link",
        "unclassified", "residential",   "living_street"};
    out = {};
    for (const Way& w : reader.ways) {
        const std::string highway = Tag(w, "highway");
        // Service roads count as roads but stay out of kMain, so they add to roads and not to
        // motorwayToResidential.
        if ((!kMain.count(highway) && highway != "service") || Tag(w, "area") == "yes")
            continue;
        // Counts references, not distinct nodes: refs 5, 6, 7 with 6 absent from the extract give
        // 2 and the way stays, while a single known node drops it.
        std::size_t known = 0;
        for (long long ref : w.refs)
            known += reader.nodes.count(ref);
        if (known < 2)
            continue;
        ++out.roads;
        out.motorwayToResidential += kMain.count(highway);
        // Each key can close the way by itself: access=no with motorcar=yes is still not routable.
        const auto closed = [&](const char* key) {
            const std::string v = Tag(w, key);
            return v == "no" || v == "private";
        };
        out.routable += !closed("access") && !closed("motor_vehicle") && !closed("motorcar");
        const std::string oneway = Tag(w, "oneway");
        const std::string junction = Tag(w, "junction");
        const bool implied =
            highway == "motorway" || junction == "roundabout" || junction == "circular";
        // An explicit value wins over an implied one: junction=roundabout without oneway counts as
        // one-way, but with oneway=no it does not.
        out.oneWay += oneway == "yes" || oneway == "1" || oneway == "true" || oneway == "-1" ||
                      oneway == "reverse" ||
                      (implied && oneway != "no" && oneway != "false" && oneway != "0");
        out.named +=
            !Tag(w, "name:zh").empty() || !Tag(w, "name").empty() || !Tag(w, "ref").empty();
    }
    return true;
}
