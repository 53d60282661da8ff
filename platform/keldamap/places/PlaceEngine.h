#pragma once

// The place part of the map engine: place search with its four result sets and result actions,
// and the address book. The control forwards the CKeldaMap operations of these families here
// under the same names and lets it draw its marks.
//
// Constants of the operations, as this part reads them:
//   SetSearchRegion      region 1..32 of the search pages; others are ignored.
//   SetSearchCategory    major 0..11, sub its subcategory code with 0 = all of the major;
//                        major 12 (kEveryPlaceMajor) = every category, sub ignored; a pair
//                        outside these is ignored.
//   SearchBy…(city)      city = index into the region's city list (GetCityName); a city outside
//                        the list searches the whole region. Every search applies region, city
//                        and category. A city holds the places filed under it and those inside
//                        its district area.
//   SearchByInitials     the letters against the places' pinyin initials, without case and
//                        blanks: prefix matches first, then matches further in.
//   SearchByKeyword      the words of the keyword (split at blanks) in the name, else in name and
//                        address together: name matches first.
//   SearchNearby         radius in metres around the point, nearest first;
//                        GetNearbyResultDistance in metres, -1 for a bad index.
//   Within each group results come in rank order (seats before other places), then by initials.
//   Result actions       ShowCategoryResult serves the category and first-letter pages, every
//                        Keyword action the keyword and neighbourhood pages: the index is
//                        resolved against whichever of those searched last. The other actions
//                        resolve against their own search.
//   Show…Result, ShowAddressBookEntry
//                        mode 5 centres on the place at street scale and marks it, mode 1
//                        centres on it at the current scale, mode 0 removes the mark (any
//                        index); `reserved` 0.
//   Set…AsStart/End, Add…AsVia
//                        route point at the place, labelled with its name.
//   Save…ToAddressBook   name, phone, address and position of the place, its type taken from the
//                        place's category where one fits.
//   AddAddressBookEntry  pointKind 1: (x, y) is a view pixel; 0: x is the longitude and y the
//                        latitude; type 0 = none, 1..16 the address-book types.
//   GetAddressBookType   -1 for a bad index.
//   ReleaseAddressBook   every change is already stored when its call returns: nothing to do.

#include "interface/KeldaMap.h"
#include "keldamap/places/AddressBookStore.h"
#include "keldamap/places/PlaceSearches.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace kelda {

class MapData;
class RegionIndex;
class Viewport;

// What the place part asks of the control around it.
struct PlaceEngineHost
{
    // Centres the view on the point; with metresPerPixel > 0 also at that scale (ground metres
    // per pixel), else at the current one.
    std::function<void(double lon, double lat, double metresPerPixel)> centreOn;
    // The route points of the navigation part (SetStartPoint and SetEndPoint with snap 1).
    std::function<bool(double lon, double lat, const QString& label)> setStart;
    std::function<bool(double lon, double lat, const QString& label)> addVia;
    std::function<bool(double lon, double lat, const QString& label)> setEnd;
    // The overlays changed.
    std::function<void()> repaint;
    // The position shown at a view pixel; false when the pixel shows no ground.
    std::function<bool(double x, double y, double& lon, double& lat)> screenToLonLat;
};

class PlaceEngine
{
public:
    // Ground metres per pixel of "street scale" (Show… mode 5).
    static constexpr double kStreetMetresPerPixel = 2.0;

    // `data` and `regions` must outlive the engine; the address book lives in
    // programFolder/Conf/addressbook.db.
    PlaceEngine(const MapData& data, const RegionIndex& regions, const QString& programFolder,
                PlaceEngineHost host);
    PlaceEngine(const PlaceEngine&) = delete;
    PlaceEngine& operator=(const PlaceEngine&) = delete;

    // --- Place search
    void SetSearchRegion(int region);
    void SetSearchCategory(int major, int sub);
    int SearchByCategory(int city);
    int SearchByInitials(int city, const QString& letters);
    int SearchByKeyword(int city, const QString& keyword);
    int SearchNearby(int city, double longitude, double latitude, double radiusMetres);
    QString GetCategoryResultName(int index) const;
    QString GetInitialsResultName(int index) const;
    QString GetKeywordResultName(int index) const;
    QString GetNearbyResultName(int index) const;
    double GetNearbyResultDistance(int index) const;

    bool ShowCategoryResult(int index, int mode, int reserved);
    bool ShowKeywordResult(int index, int mode, int reserved);
    bool SaveCategoryResultToAddressBook(int index);
    bool SaveInitialsResultToAddressBook(int index);
    bool SaveKeywordResultToAddressBook(int index);
    bool SetCategoryResultAsStart(int index, int reserved);
    bool SetInitialsResultAsStart(int index, int reserved);
    bool SetKeywordResultAsStart(int index, int reserved);
    bool AddCategoryResultAsVia(int index, int reserved);
    bool AddInitialsResultAsVia(int index, int reserved);
    bool AddKeywordResultAsVia(int index, int reserved);
    bool SetCategoryResultAsEnd(int index, int reserved);
    bool SetInitialsResultAsEnd(int index, int reserved);
    bool SetKeywordResultAsEnd(int index, int reserved);
    void ReleaseCategorySearch();
    void ReleaseInitialsSearch();
    void ReleaseKeywordSearch();
    void ReleaseNearbySearch();

    // --- Address book
    bool AddAddressBookEntry(double x, double y, int pointKind, int type, const QString& phone,
                             const QString& address, const QString& name, const QString& note);
    int GetAddressBookCount() const;
    QString GetAddressBookName(int index) const;
    QString GetAddressBookPhone(int index) const;
    QString GetAddressBookAddress(int index) const;
    QString GetAddressBookNote(int index) const;
    int GetAddressBookType(int index) const;
    double GetAddressBookLongitude(int index) const;
    double GetAddressBookLatitude(int index) const;
    bool SetAddressBookName(int index, const QString& name);
    bool SetAddressBookPhone(int index, const QString& phone);
    bool SetAddressBookAddress(int index, const QString& address);
    bool SetAddressBookNote(int index, const QString& note);
    bool SetAddressBookType(int index, int type);
    bool DeleteAddressBookEntry(int index);
    void ClearAddressBook();
    bool ShowAddressBookEntry(int index, int mode, int reserved);
    void SetAddressBookMarksVisible(int on);
    void ReleaseAddressBook();

    // --- From the control
    // Draws the address-book marks and the marked place over the map.
    void Paint(QPainter& painter, const Viewport& viewport, bool night) const;

    // --- For tests and tools
    const AddressBookStore& addressBook() const { return book_; }

private:
    struct Mark
    {
        double lon, lat;
        QString name;
    };

    const PlaceIndex& index();
    PlaceFilter filter(int city) const;
    int search(SearchKind kind, int city,
               const std::function<std::vector<std::uint32_t>(const PlaceIndex&,
                                                              const PlaceFilter&)>& run);
    QString resultName(SearchKind kind, int index) const;
    bool show(double lon, double lat, const QString& name, int mode);
    bool showResult(std::optional<PlaceSearches::Hit> hit, int mode);
    bool saveResult(std::optional<PlaceSearches::Hit> hit);
    using RoutePoint = std::function<bool(double lon, double lat, const QString& label)>;
    bool routeResult(std::optional<PlaceSearches::Hit> hit, const RoutePoint& set);
    bool setBookText(int index, AddressBookStore::Text field, const QString& value);
    void repaint() const;

    const MapData& data_;
    const RegionIndex& regions_;
    PlaceEngineHost host_;

    std::shared_ptr<const PlaceIndex> index_;
    std::uint64_t indexGeneration_ = 0;
    PlaceSearches searches_;
    int region_ = 1;
    int major_ = 0;
    int sub_ = 0;

    AddressBookStore book_;
    bool marksVisible_ = false;
    std::optional<Mark> mark_;
};

} // namespace kelda
