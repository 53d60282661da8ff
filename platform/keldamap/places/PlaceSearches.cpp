/*
 * Stores one result set per search kind and stamps each with a rising run number, so that an
 * action shared by several pages can find the newest set among their kinds and read its row there.
 * Releasing a kind resets its stamp to 0, which takes it out of that choice.
 */
#include "keldamap/places/PlaceSearches.h"

namespace kelda {

void PlaceSearches::store(SearchKind kind, std::shared_ptr<const PlaceIndex> index,
                          std::vector<std::uint32_t> places, std::vector<double> metres)
{
    Set& s = sets_[std::size_t(kind)];
    s.index = std::move(index);
    s.places = std::move(places);
    s.metres = std::move(metres);
    // Counting up before storing makes the first stamp 1, so 0 stays free for empty slots.
    s.run = ++runs_;
}

void PlaceSearches::release(SearchKind kind)
{
    sets_[std::size_t(kind)] = Set{};
}

int PlaceSearches::count(SearchKind kind) const
{
    return int(set(kind).places.size());
}

std::optional<PlaceSearches::Hit> PlaceSearches::result(SearchKind kind, int index) const
{
    const Set& s = set(kind);
    if (!s.index || index < 0 || index >= int(s.places.size()))
        return std::nullopt;
    const auto i = std::size_t(index);
    // The hit only borrows the index: the next store or release of this kind may destroy it.
    return Hit{s.index.get(), s.places[i], s.metres.empty() ? 0.0 : s.metres[i]};
}

std::optional<PlaceSearches::Hit> PlaceSearches::resolve(std::initializer_list<SearchKind> kinds,
                                                         int index) const
{
    const Set* latest = nullptr;
    SearchKind latestKind = SearchKind::Category;
    for (SearchKind kind : kinds) {
        const Set& s = set(kind);
        if (s.run != 0 && (!latest || s.run > latest->run)) {
            latest = &s;
            latestKind = kind;
        }
    }
    if (!latest)
        return std::nullopt;
    return result(latestKind, index);
}

} // namespace kelda
