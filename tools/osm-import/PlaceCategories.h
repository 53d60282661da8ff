#pragma once

// The table that files named OpenStreetMap objects under the program's search categories
// (data/osm/place_categories.tsv).

#include "RoadTags.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace osmimport {

struct PlaceCategory
{
    std::uint8_t major = 0; // 0..11
    std::uint8_t sub = 0;
};

class PlaceCategories
{
public:
    // Lines "conditions<TAB>major<TAB>sub". Conditions are joined by ',', each "key=value",
    // "key=*" (any value) or "key~text" (a value holding the text). '#' starts a comment.
    bool load(const std::filesystem::path& file, std::string& error);
    bool parse(const std::string& text, std::string& error);

    // The first rule the object's tags match.
    std::optional<PlaceCategory> categoryOf(const TagLookup& tag) const;
    std::size_t size() const { return rules_.size(); }

private:
    struct Condition
    {
        std::string key;
        std::string value; // empty: any value
        bool contains = false;
    };
    struct Rule
    {
        std::vector<Condition> conditions;
        PlaceCategory category;
    };
    std::vector<Rule> rules_;
};

} // namespace osmimport
