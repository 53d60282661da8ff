/*
 * Hands out street names so that one StreetNames object returns no name twice. The constructor
 * sorts the real names into shuffled alley, street and avenue lists per district, then merges them
 * into a city-wide pool and a list of stems. take tries the district's pool, then the city pool,
 * then names invented from the stems. Both sources check the shared used_ set before returning a
 * name, and the random choices come from rng_, so the same names, seed and sequence of calls give
 * the same results.
 */
#include "StreetNames.h"

#include "Text.h"

#include <algorithm>

namespace samplemap {
namespace {

const char* const kAlleySuffixes[] = {"胡同", "巷", "里", "弄", "条", "坊"};
const char* const kAvenueSuffixes[] = {"大街", "大道"};
const char* const kStreetSuffixes[] = {"路", "街"};
// Stem takes the first match, so a longer ending must stand before a shorter one it contains: with
// 街 ahead of 东街, 景山东街 would give 景山东 instead of 景山.
const char* const kAllSuffixes[] = {"东大街", "西大街", "南大街", "北大街", "大街", "大道",
                                    "胡同",   "东路",   "西路",   "南路",   "北路", "中路",
                                    "东街",   "西街",   "南街",   "北街",   "路",   "街",
                                    "巷",     "里",     "弄",     "条",     "坊"};

template <std::size_t N> bool HasSuffix(const std::string& name, const char* const (&suffixes)[N])
{
    for (const char* s : suffixes)
        if (EndsWith(name, s))
            return true;
    return false;
}

template <typename T> void Shuffle(std::vector<T>& v, Random& rng)
{
    // Swaps each element, from the last down, with one at index 0 to i - 1, itself included. Lists
    // of zero or one element use no random draw.
    for (std::size_t i = v.size(); i > 1; --i)
        std::swap(v[i - 1], v[rng.below(std::uint32_t(i))]);
}

} // namespace

StreetNames::StreetNames(const std::map<int, std::vector<std::string>>& pools,
                         const std::string& seed)
    : rng_(seed)
{
    std::set<std::string> stems;
    for (const auto& [code, names] : pools) {
        Pool& pool = pools_[code];
        for (const std::string& name : names) {
            // The avenue test must precede the street test because 大街 also ends in 街. A name with
            // none of these endings enters no list but can still supply a stem.
            if (HasSuffix(name, kAlleySuffixes))
                pool.alleys.push_back(name);
            else if (HasSuffix(name, kAvenueSuffixes))
                pool.avenues.push_back(name);
            else if (HasSuffix(name, kStreetSuffixes))
                pool.streets.push_back(name);
            const std::string stem = Stem(name);
            // Leaves out one-character stems: 东大街 can't lose its whole self, so it loses 大街 and
            // leaves just 东.
            if (CodePoints(stem).size() >= 2)
                stems.insert(stem);
        }
        Shuffle(pool.alleys, rng_);
        Shuffle(pool.streets, rng_);
        Shuffle(pool.avenues, rng_);
        city_.alleys.insert(city_.alleys.end(), pool.alleys.begin(), pool.alleys.end());
        city_.streets.insert(city_.streets.end(), pool.streets.begin(), pool.streets.end());
        city_.avenues.insert(city_.avenues.end(), pool.avenues.begin(), pool.avenues.end());
    }
    // The set removed duplicate stems but left them sorted, and the city lists still run district
    // by district, hence the second round of shuffling.
    stems_.assign(stems.begin(), stems.end());
    Shuffle(stems_, rng_);
    Shuffle(city_.alleys, rng_);
    Shuffle(city_.streets, rng_);
    Shuffle(city_.avenues, rng_);
}

std::string StreetNames::Stem(const std::string& name)
{
    for (const char* s : kAllSuffixes)
        if (EndsWith(name, s) && name.size() > std::string(s).size())
            return name.substr(0, name.size() - std::string(s).size());
    return name;
}

std::string StreetNames::fromPool(Pool& pool, StreetKind kind)
{
    // The cursor only moves forward, so a list is walked once over the object's life. Names
    // already given out through another pool are skipped, and an empty string means the list is
    // used up.
    auto next = [&](std::vector<std::string>& list, std::size_t& i) -> std::string {
        while (i < list.size()) {
            const std::string& name = list[i++];
            if (used_.insert(name).second)
                return name;
        }
        return {};
    };
    switch (kind) {
    case StreetKind::Alley:
        return next(pool.alleys, pool.nextAlley);
    case StreetKind::Avenue: {
        std::string s = next(pool.avenues, pool.nextAvenue);
        return s.empty() ? next(pool.streets, pool.nextStreet) : s;
    }
    case StreetKind::Street:
        break;
    }
    return next(pool.streets, pool.nextStreet);
}

std::string StreetNames::derived(StreetKind kind)
{
    // Real-looking variants of the city's stems: 景山一路, 景山北街, 景山三巷 ...
    static const char* const streetForms[] = {"路",   "街",   "北路", "南路", "东路", "西路",
                                              "中路", "一路", "二路", "三路", "北街", "南街"};
    static const char* const avenueForms[] = {"大街",   "大道",   "东大街",
                                              "西大街", "南大街", "北大街"};
    static const char* const alleyForms[] = {"胡同", "一巷", "二巷", "三巷", "里",
                                             "东巷", "西巷", "头条", "二条"};
    // Stem and form are drawn with replacement, so a repeat is likelier as names run out; the
    // limit keeps this loop finite.
    for (int attempt = 0; attempt < 200 && !stems_.empty(); ++attempt) {
        const std::string& stem = stems_[rng_.below(std::uint32_t(stems_.size()))];
        std::string name;
        if (kind == StreetKind::Alley)
            name = stem + alleyForms[rng_.below(std::size(alleyForms))];
        else if (kind == StreetKind::Avenue)
            name = stem + avenueForms[rng_.below(std::size(avenueForms))];
        else
            name = stem + streetForms[rng_.below(std::size(streetForms))];
        if (used_.insert(name).second)
            return name;
    }
    // Numbered names end the search whatever the kind. The pair n % 99 + 1 and n / 99 differs for
    // each n: 1 gives 规划二路0, 98 gives 规划九十九路0 and 99 gives 规划一路1.
    for (int n = 1;; ++n) {
        std::string name = "规划" + ChineseNumber(n % 99 + 1) + "路" + std::to_string(n / 99);
        if (used_.insert(name).second)
            return name;
    }
}

std::string StreetNames::take(int district, StreetKind kind)
{
    if (auto it = pools_.find(district); it != pools_.end()) {
        std::string name = fromPool(it->second, kind);
        if (!name.empty())
            return name;
    }
    std::string name = fromPool(city_, kind);
    return name.empty() ? derived(kind) : name;
}

} // namespace samplemap
