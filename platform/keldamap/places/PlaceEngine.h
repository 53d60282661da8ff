#pragma once

// The place part of the map engine: place search with its four result sets and result actions,
// the address book and the tracks. The control forwards the CKeldaMap operations of these
// families here under the same names, feeds it the GPS fixes, and lets it draw its overlays.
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
//   SetTrackColor        components 0..255; a colour with any other is ignored.
//   SetTrackOverview     (t, 1, fit): draw track t highlighted, the vehicle hidden, and with fit 1
//                        fit the view to it; (t, 0, 0) ends the overview.
//   StartTrackReplay     follow 1 keeps the replayed vehicle in view; speed is a multiple of the
//                        pace the track was driven at (1 = as driven).
//   ControlTrackReplay   1 play/pause (from finished: again from the start), 2 stop with the
//                        vehicle fading over arg ms, 3 end. States 0 none, 1 paused, 2 running,
//                        3 finished.
//   SetGpsFix (OnGpsFix) record 1 lets the fix into the track while recording is on. Only the
//                        receiver's fixes are recorded; the simulated drive never is.

#include "interface/KeldaMap.h"
#include "keldamap/places/AddressBookStore.h"
#include "keldamap/places/PlaceSearches.h"
#include "keldamap/places/RoadSnapper.h"
#include "keldamap/tracks/TrackRecorder.h"
#include "keldamap/tracks/TrackReplay.h"
#include "keldamap/tracks/TrackStore.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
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
    // Fits the view to a box in degrees.
    std::function<void(double west, double south, double east, double north)> fitView;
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
    // Ground metres per pixel of "street scale" (Show… mode 5) and of a followed replay's start.
    static constexpr double kStreetMetresPerPixel = 2.0;
    static constexpr double kReplayMetresPerPixel = 4.0;

    // `data` and `regions` must outlive the engine; the address book lives in
    // programFolder/Conf/addressbook.db, the tracks in programFolder/tracks/.
    PlaceEngine(const MapData& data, const RegionIndex& regions, const QString& programFolder,
                PlaceEngineHost host);
    ~PlaceEngine();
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

    // --- Tracks
    bool GetShowTrack() const;
    void SetShowTrack(bool on);
    bool GetCorrectTrack() const;
    void SetCorrectTrack(bool on);
    bool GetRecordTrack() const;
    void SetRecordTrack(bool on);
    int GetTrackCount() const;
    QString GetTrackName(int track) const;
    void SetTrackName(int track, const QString& name);
    std::uint32_t GetTrackColor(int track) const;
    void SetTrackColor(int track, int red, int green, int blue);
    bool DeleteTrack(int track);
    void ClearTracks();
    void PrepareOverview();
    void SetTrackOverview(int track, int show, int fit);
    bool StartTrackReplay(int track, int follow, int speed);
    bool ControlTrackReplay(int action, int arg);
    int GetTrackReplayState() const;

    // --- From the control
    // Every fix the control's SetGpsFix receives, with the same arguments.
    void OnGpsFix(double longitude, double latitude, double altitude, double course, double speed,
                  int year, int month, int day, int hour, int minute, int second, int sourceKind,
                  int follow, int record);
    // Draws tracks, the overviewed track, address-book marks, the marked place and the replayed
    // vehicle over the map.
    void Paint(QPainter& painter, const Viewport& viewport, bool night) const;
    // True while the control should not draw its own vehicle (overview, replay).
    bool HidesVehicle() const;

    // --- For tests and tools
    const AddressBookStore& addressBook() const { return book_; }
    const TrackStore& trackStore() const { return tracks_; }
    const TrackRecorder& recorder() const { return recorder_; }
    // Moves the replay on by `ms` as its timer would.
    void AdvanceReplay(qint64 ms);
    // Ends the track being recorded when the receiver has been quiet since `nowMs` - quiet time
    // (what the quiet timer does, with the engine's monotonic clock).
    void CheckReceiverQuiet(qint64 nowMs);
    qint64 monotonicMs() const { return clock_.elapsed(); }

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
    void replayTick();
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

    TrackStore tracks_;
    TrackRecorder recorder_;
    RoadSnapper snapper_;
    int overview_ = -1;
    bool preparingOverview_ = false;

    TrackReplay replay_;
    bool followReplay_ = false;
    QTimer replayTimer_;
    QElapsedTimer replayClock_;
    QTimer quietTimer_;
    QElapsedTimer clock_;
};

} // namespace kelda
