/*
 * Turns the control's place-search calls into queries on a PlaceIndex and keeps the answers for
 * later actions. A search fetches the current index, builds a filter from the chosen region,
 * category and city, and stores the hits in searches_ under their kind. Later calls pass a result
 * number, which searches_ turns into a hit that carries the index it belongs to; the hit is then
 * shown, saved to the address book or handed to a route callback of the host. Region and category
 * affect searches made after they are set, not results already stored.
 */
#include "keldamap/places/PlaceEngine.h"

#include "keldamap/core/MapData.h"
#include "keldamap/core/RegionIndex.h"
#include "keldamap/core/Viewport.h"
#include "keldamap/tracks/OverlayPainter.h"
#include "sheet/GeoMath.h"

#include <QDir>
#include <QPainter>
#include <cmath>

namespace kelda {
namespace {

// Red is the place marked by a show action, blue the address-book entries, so the two kinds of pin
// drawn by Paint can be told apart.
const QColor kMarkColor(0xE5, 0x39, 0x35);
const QColor kBookMarkColor(0x1E, 0x6F, 0xE0);

// The address-book type that fits a place category, 0 where none does.
int AddressBookTypeOf(int major, int sub)
{
    // Order matters within a case, since the first matching test wins: transport sub 2 gives 12
    // although it also lies in 1..8, which otherwise gives 11. Major 1 with sub 7 gives 3, and
    // with sub 2 it gives 0.
    switch (major) {
    case 0: // government
        return 7;
    case 1: // public services: education and culture, bookshops, parks
        return sub == 1 ? 6 : sub == 7 ? 3 : sub == 9 ? 10 : 0;
    case 2: // leisure: sights and tourist services, landmarks and city gates, the rest leisure
        return sub == 2 || sub == 3 ? 9 : sub == 5 || sub == 6 ? 8 : 10;
    case 3: // transport: fuel stations, airports, the car services
        return sub == 2 ? 12 : sub == 12 ? 13 : sub >= 1 && sub <= 8 ? 11 : 0;
    case 4: // business: the shops and wholesale markets, else companies
        return sub >= 6 && sub <= 8 ? 3 : 5;
    case 5: // food and lodging
        return 4;
    case 6: // schools and research
        return 6;
    case 7: // banks and insurance
        return 5;
    case 8: // health
        return 15;
    default:
        return 0;
    }
}

} // namespace

// No index is built here; the first search does that through index().
PlaceEngine::PlaceEngine(const MapData& data, const RegionIndex& regions,
                         const QString& programFolder, PlaceEngineHost host)
    : data_(data), regions_(regions), host_(std::move(host)),
      book_(QDir(programFolder).filePath(QStringLiteral("Conf/addressbook.db")))
{
}

// The host may leave the callback unset, and calling an empty std::function would throw.
void PlaceEngine::repaint() const
{
    if (host_.repaint)
        host_.repaint();
}

// ---- Place search -----------------------------------------------------------------------------

const PlaceIndex& PlaceEngine::index()
{
    // Result sets keep the index they came from, so a rebuilt index leaves them valid.
    if (!index_ || indexGeneration_ != data_.generation()) {
        // Building walks every loaded sheet, so it is done only when there is no index yet or the
        // map data's generation has moved on. The old index lives on for as long as a result set
        // shares it.
        index_ = PlaceIndex::Build(data_, regions_);
        indexGeneration_ = data_.generation();
    }
    return *index_;
}

// The city number counts within the list of the current region_, so the same number can mean
// another city after SetSearchRegion. A number outside the list leaves cityCode at its default.
PlaceFilter PlaceEngine::filter(int city) const
{
    PlaceFilter f;
    f.region = region_;
    f.major = major_;
    f.sub = sub_;
    const auto& cities = regions_.citiesOf(region_);
    if (city >= 0 && city < int(cities.size()))
        f.cityCode = cities[std::size_t(city)].code;
    return f;
}

void PlaceEngine::SetSearchRegion(int region)
{
    // An ignored value keeps the previous region. As region_ starts at 1 and stays in 1..32,
    // searches from here cover one region and never pass the 0 that PlaceIndex reads as all
    // regions.
    if (region >= 1 && region <= 32)
        region_ = region;
}

void PlaceEngine::SetSearchCategory(int major, int sub)
{
    if (major == kEveryPlaceMajor) {
        // A negative major switches off the category test in the index; sub is then not looked at.
        major_ = -1;
        sub_ = 0;
    } else if (major >= 0 && major <= kMaxPlaceMajor && sub >= 0 && sub <= 255) {
        // The pair is taken as a whole or not at all: a valid major with sub 300 changes neither
        // field.
        major_ = major;
        sub_ = sub;
    }
}

int PlaceEngine::search(
    SearchKind kind, int city,
    const std::function<std::vector<std::uint32_t>(const PlaceIndex&, const PlaceFilter&)>& run)
{
    // index() has to run as its own statement, because it may replace index_. Called among the
    // arguments of store, it could run after index_ had been copied, and the hits would be paired
    // with the old index.
    const PlaceIndex& places = index();
    searches_.store(kind, index_, run(places, filter(city)));
    return searches_.count(kind);
}

int PlaceEngine::SearchByCategory(int city)
{
    return search(SearchKind::Category, city,
                  [](const PlaceIndex& i, const PlaceFilter& f) { return i.byCategory(f); });
}

int PlaceEngine::SearchByInitials(int city, const QString& letters)
{
    return search(SearchKind::Initials, city, [&](const PlaceIndex& i, const PlaceFilter& f) {
        return i.byInitials(f, letters);
    });
}

int PlaceEngine::SearchByKeyword(int city, const QString& keyword)
{
    return search(SearchKind::Keyword, city, [&](const PlaceIndex& i, const PlaceFilter& f) {
        return i.byKeyword(f, keyword);
    });
}

// Does not go through search(), because each hit also has a distance. The two vectors run in
// parallel: metres[i] belongs to found[i].
int PlaceEngine::SearchNearby(int city, double longitude, double latitude, double radiusMetres)
{
    const PlaceIndex& places = index();
    std::vector<std::uint32_t> found;
    std::vector<double> metres;
    for (const PlaceIndex::NearbyHit& hit :
         places.nearby(filter(city), longitude, latitude, radiusMetres)) {
        found.push_back(hit.place);
        metres.push_back(hit.metres);
    }
    searches_.store(SearchKind::Nearby, index_, std::move(found), std::move(metres));
    return searches_.count(SearchKind::Nearby);
}

QString PlaceEngine::resultName(SearchKind kind, int index) const
{
    // The name is read from the index the hit was found in, not from index_, whose place numbers
    // may differ after a rebuild. An unknown result number gives an empty string.
    const auto hit = searches_.result(kind, index);
    return hit ? hit->index->name(hit->place) : QString();
}

QString PlaceEngine::GetCategoryResultName(int index) const
{
    return resultName(SearchKind::Category, index);
}

QString PlaceEngine::GetInitialsResultName(int index) const
{
    return resultName(SearchKind::Initials, index);
}

QString PlaceEngine::GetKeywordResultName(int index) const
{
    return resultName(SearchKind::Keyword, index);
}

QString PlaceEngine::GetNearbyResultName(int index) const
{
    return resultName(SearchKind::Nearby, index);
}

double PlaceEngine::GetNearbyResultDistance(int index) const
{
    const auto hit = searches_.result(SearchKind::Nearby, index);
    return hit ? hit->metres : -1.0;
}

// ---- Result actions ---------------------------------------------------------------------------

bool PlaceEngine::show(double lon, double lat, const QString& name, int mode)
{
    switch (mode) {
    case ShowMode::RemoveMark:
        mark_.reset();
        repaint();
        return true;
    // An earlier mark stays where it was, and since no overlay changes, no repaint is asked for.
    // The scale 0 keeps the current one.
    case ShowMode::Centre:
        if (host_.centreOn)
            host_.centreOn(lon, lat, 0);
        return true;
    case ShowMode::CentreAndMark:
        // The mark is set before the view moves, so a host that draws while centring already finds
        // the new one. The repaint below is still needed for a host without centreOn.
        mark_ = Mark{lon, lat, name};
        if (host_.centreOn)
            host_.centreOn(lon, lat, kStreetMetresPerPixel);
        repaint();
        return true;
    default:
        return false;
    }
}

bool PlaceEngine::showResult(std::optional<PlaceSearches::Hit> hit, int mode)
{
    // Tested before the hit, so the mark can still be removed when the results are gone or the
    // number is bad. The position and name passed on are not read in this mode.
    if (mode == ShowMode::RemoveMark)
        return show(0, 0, {}, ShowMode::RemoveMark);
    if (!hit)
        return false;
    // Entries hold positions in integer map units, while the host and the mark work in degrees.
    const PlaceIndex::Entry& e = hit->index->entry(hit->place);
    return show(UnitsToDegrees(e.position.lon), UnitsToDegrees(e.position.lat),
                hit->index->name(hit->place), mode);
}

bool PlaceEngine::saveResult(std::optional<PlaceSearches::Hit> hit)
{
    if (!hit)
        return false;
    const PlaceIndex::Entry& e = hit->index->entry(hit->place);
    // The note is left unset, as a place has nothing to fill it with.
    AddressBookEntry entry;
    entry.name = hit->index->name(hit->place);
    entry.phone = hit->index->phone(hit->place);
    entry.address = hit->index->address(hit->place);
    entry.type = AddressBookTypeOf(e.major, e.sub);
    entry.longitude = UnitsToDegrees(e.position.lon);
    entry.latitude = UnitsToDegrees(e.position.lat);
    const bool added = book_.add(entry);
    // Entries are drawn only while the address-book marks are visible, so otherwise there is
    // nothing new to paint.
    if (added && marksVisible_)
        repaint();
    return added;
}

bool PlaceEngine::routeResult(std::optional<PlaceSearches::Hit> hit, const RoutePoint& set)
{
    // An unset host callback counts as failure, just like a missing hit. Otherwise the caller gets
    // the host's own answer.
    if (!hit || !set)
        return false;
    const PlaceIndex::Entry& e = hit->index->entry(hit->place);
    return set(UnitsToDegrees(e.position.lon), UnitsToDegrees(e.position.lat),
               hit->index->name(hit->place));
}

// The first-letter page shows its results through the category page's operation.
bool PlaceEngine::ShowCategoryResult(int index, int mode, int)
{
    return showResult(searches_.resolve({SearchKind::Category, SearchKind::Initials}, index), mode);
}

// The neighbourhood page uses every keyword action.
bool PlaceEngine::ShowKeywordResult(int index, int mode, int)
{
    return showResult(searches_.resolve({SearchKind::Keyword, SearchKind::Nearby}, index), mode);
}

bool PlaceEngine::SaveCategoryResultToAddressBook(int index)
{
    // Only the category results are consulted here, unlike in ShowCategoryResult, because the
    // first-letter page has its own save and route operations.
    return saveResult(searches_.resolve({SearchKind::Category}, index));
}

bool PlaceEngine::SaveInitialsResultToAddressBook(int index)
{
    return saveResult(searches_.resolve({SearchKind::Initials}, index));
}

bool PlaceEngine::SaveKeywordResultToAddressBook(int index)
{
    // Neighbourhood results have no save or route operations of their own, so both kinds are
    // passed here and in the keyword route actions.
    return saveResult(searches_.resolve({SearchKind::Keyword, SearchKind::Nearby}, index));
}

bool PlaceEngine::SetCategoryResultAsStart(int index, int)
{
    return routeResult(searches_.resolve({SearchKind::Category}, index), host_.setStart);
}

bool PlaceEngine::SetInitialsResultAsStart(int index, int)
{
    return routeResult(searches_.resolve({SearchKind::Initials}, index), host_.setStart);
}

bool PlaceEngine::SetKeywordResultAsStart(int index, int)
{
    return routeResult(searches_.resolve({SearchKind::Keyword, SearchKind::Nearby}, index),
                       host_.setStart);
}

bool PlaceEngine::AddCategoryResultAsVia(int index, int)
{
    return routeResult(searches_.resolve({SearchKind::Category}, index), host_.addVia);
}

bool PlaceEngine::AddInitialsResultAsVia(int index, int)
{
    return routeResult(searches_.resolve({SearchKind::Initials}, index), host_.addVia);
}

bool PlaceEngine::AddKeywordResultAsVia(int index, int)
{
    return routeResult(searches_.resolve({SearchKind::Keyword, SearchKind::Nearby}, index),
                       host_.addVia);
}

bool PlaceEngine::SetCategoryResultAsEnd(int index, int)
{
    return routeResult(searches_.resolve({SearchKind::Category}, index), host_.setEnd);
}

bool PlaceEngine::SetInitialsResultAsEnd(int index, int)
{
    return routeResult(searches_.resolve({SearchKind::Initials}, index), host_.setEnd);
}

bool PlaceEngine::SetKeywordResultAsEnd(int index, int)
{
    return routeResult(searches_.resolve({SearchKind::Keyword, SearchKind::Nearby}, index),
                       host_.setEnd);
}

void PlaceEngine::ReleaseCategorySearch()
{
    // Releasing drops this result set alone. The mark keeps its own copy of name and position and
    // stays visible, and index_ is kept for the next search.
    searches_.release(SearchKind::Category);
}
void PlaceEngine::ReleaseInitialsSearch()
{
    searches_.release(SearchKind::Initials);
}
void PlaceEngine::ReleaseKeywordSearch()
{
    searches_.release(SearchKind::Keyword);
}
void PlaceEngine::ReleaseNearbySearch()
{
    searches_.release(SearchKind::Nearby);
}

// ---- Drawing ----------------------------------------------------------------------------------

void PlaceEngine::Paint(QPainter& p, const Viewport& vp, bool night) const
{
    // Saved and restored so that the antialiasing hint does not leak into what the caller draws
    // next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (marksVisible_)
        for (int i = 0; i < book_.count(); ++i) {
            // The loop stays below count(), so entry(i) is dereferenced without a null test.
            const AddressBookEntry& e = *book_.entry(i);
            // Filled in by ScreenOf and read only when that returns true. The validity test comes
            // first, so entries without a proper position are never projected.
            QPointF at;
            if (ValidLonLat(e.longitude, e.latitude) &&
                overlay::ScreenOf(vp, e.longitude, e.latitude, at))
                overlay::DrawPin(p, at, kBookMarkColor, e.name, night);
        }
    // Drawn after the address-book pins, so the marked place lies on top where they overlap.
    QPointF at;
    if (mark_ && overlay::ScreenOf(vp, mark_->lon, mark_->lat, at))
        overlay::DrawPin(p, at, kMarkColor, mark_->name, night);
    p.restore();
}

} // namespace kelda
