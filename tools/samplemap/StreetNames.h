#pragma once

// Names for generated streets, drawn from the real street names of the district the street
// lies in (road_name_seeds.tsv); no name is used twice on a sheet.

#include "Random.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace samplemap {

enum class StreetKind
{
    Alley,  // 胡同, 巷, 里, 弄, 条
    Street, // 路, 街, 大街, 大道
    Avenue  // 大街, 大道, or a 路 for an arterial
};

class StreetNames
{
public:
    // `pools`: district code -> the district's names; `fallback`: names of the whole city.
    StreetNames(const std::map<int, std::vector<std::string>>& pools, const std::string& seed);

    std::string take(int district, StreetKind kind);

    // A name's stem without the street-type suffix (景山东街 -> 景山), for naming things nearby.
    static std::string Stem(const std::string& name);

private:
    struct Pool
    {
        std::vector<std::string> alleys, streets, avenues;
        std::size_t nextAlley = 0, nextStreet = 0, nextAvenue = 0;
    };
    std::string fromPool(Pool& pool, StreetKind kind);
    std::string derived(StreetKind kind);

    std::map<int, Pool> pools_;
    Pool city_;
    std::set<std::string> used_;
    std::vector<std::string> stems_;
    Random rng_;
};

} // namespace samplemap
