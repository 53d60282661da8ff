/*
 * Parses a text table of tag rules and finds the category of an object from its tags. Loading
 * reads the whole file and hands it to the parser, which fills the rule list in file order. The
 * lookup walks that list and stops at the first rule whose conditions all hold, so a narrow rule
 * has to stand above a broader one.
 */
#include "PlaceCategories.h"

#include "sheet/SheetFiles.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace osmimport {
namespace {

// The subcategory counts of the twelve major categories, "全部" included.
constexpr int kSubcategories[] = {15, 11, 7, 15, 9, 8, 7, 15, 5, 5, 4, 1};

} // namespace

bool PlaceCategories::load(const std::filesystem::path& file, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!kelda::ReadFileBytes(file, bytes, &error, 1 << 20))
        return false;
    return parse(std::string(bytes.begin(), bytes.end()), error);
}

// One bad line fails the whole parse, with its number in the error; blank and comment lines count
// towards that number. The old rules are dropped at the start, so a second parse replaces the
// table and does not extend it.
bool PlaceCategories::parse(const std::string& text, std::string& error)
{
    rules_.clear();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Fields are split at any white space, so a condition cannot contain a space.
        std::istringstream fields(line);
        std::string conditions;
        int major = -1, sub = -1;
        Rule rule;
        bool ok = bool(fields >> conditions >> major >> sub) && major >= 0 &&
                  major < int(std::size(kSubcategories)) && sub >= 0 &&
                  sub < kSubcategories[major] && conditions.back() != ',';
        // The check above refuses a trailing comma because getline would yield no empty last part
        // for it; an empty part in the middle fails below.
        std::istringstream parts(conditions);
        for (std::string part; ok && std::getline(parts, part, ',');) {
            const auto at = part.find_first_of("=~");
            ok = at != std::string::npos && at > 0 && at + 1 < part.size();
            if (!ok)
                break;
            // The first '=' or '~' splits the part: "name~a=b" looks for "a=b" inside the name.
            Condition c{part.substr(0, at), part.substr(at + 1), part[at] == '~'};
            if (!c.contains && c.value == "*")
                c.value.clear();
            rule.conditions.push_back(std::move(c));
        }
        if (!ok || rule.conditions.empty()) {
            error = "place categories, line " + std::to_string(number) + ": not a rule";
            return false;
        }
        rule.category = {std::uint8_t(major), std::uint8_t(sub)};
        rules_.push_back(std::move(rule));
    }
    return true;
}

std::optional<PlaceCategory> PlaceCategories::categoryOf(const TagLookup& tag) const
{
    for (const Rule& rule : rules_) {
        const bool matches =
            std::all_of(rule.conditions.begin(), rule.conditions.end(), [&](const Condition& c) {
                const char* value = tag(c.key.c_str());
                return value && (c.value.empty() ||
                                 (c.contains ? std::strstr(value, c.value.c_str()) != nullptr
                                             : c.value == value));
            });
        if (matches)
            return rule.category;
    }
    return std::nullopt;
}

} // namespace osmimport
