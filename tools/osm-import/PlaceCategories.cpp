#include "PlaceCategories.h"

#include "keldamap/sheet/SheetFiles.h"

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
        std::istringstream fields(line);
        std::string tag;
        int major = -1, sub = -1;
        const auto eq = (fields >> tag >> major >> sub) ? tag.find('=') : std::string::npos;
        if (eq == std::string::npos || eq == 0 || eq + 1 == tag.size() || major < 0 ||
            major >= int(std::size(kSubcategories)) || sub < 0 || sub >= kSubcategories[major]) {
            error = "place categories, line " + std::to_string(number) + ": not a rule";
            return false;
        }
        Rule rule;
        rule.key = tag.substr(0, eq);
        rule.value = tag.substr(eq + 1);
        if (rule.value == "*")
            rule.value.clear();
        rule.category = {std::uint8_t(major), std::uint8_t(sub)};
        rules_.push_back(std::move(rule));
    }
    return true;
}

std::optional<PlaceCategory> PlaceCategories::categoryOf(const TagLookup& tag) const
{
    for (const Rule& rule : rules_) {
        const char* value = tag(rule.key.c_str());
        if (value && (rule.value.empty() || rule.value == value))
            return rule.category;
    }
    return std::nullopt;
}

} // namespace osmimport
