#pragma once

// The result sets of the four searches. Each kind keeps its own results, valid until its next
// search or its release, together with the place index they index into.
//
// The search pages share some result actions: the first-letter page shows its results with the
// category page's operation, and the neighbourhood page acts on its results with the keyword
// page's operations. An action therefore names the kinds whose pages call it, and its index is
// resolved against whichever of them searched last.

#include "keldamap/places/PlaceIndex.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace kelda {

enum class SearchKind
{
    Category = 0,
    Initials = 1,
    Keyword = 2,
    Nearby = 3,
};

class PlaceSearches
{
public:
    struct Hit
    {
        const PlaceIndex* index;
        std::uint32_t place;
        double metres; // distance from the search point; nearby results only, else 0
    };

    // `metres` is empty or as long as `places`.
    void store(SearchKind kind, std::shared_ptr<const PlaceIndex> index,
               std::vector<std::uint32_t> places, std::vector<double> metres = {});
    void release(SearchKind kind);

    int count(SearchKind kind) const;
    std::optional<Hit> result(SearchKind kind, int index) const;
    // Result `index` of the kind among `kinds` that searched last; none when none of them has
    // searched since its release.
    std::optional<Hit> resolve(std::initializer_list<SearchKind> kinds, int index) const;

private:
    struct Set
    {
        std::shared_ptr<const PlaceIndex> index;
        std::vector<std::uint32_t> places;
        std::vector<double> metres;
        std::uint64_t run = 0; // when it searched; 0 = never or released
    };
    const Set& set(SearchKind kind) const { return sets_[std::size_t(kind)]; }

    std::array<Set, 4> sets_;
    std::uint64_t runs_ = 0;
};

} // namespace kelda
