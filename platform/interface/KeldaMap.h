#pragma once

#include "interface/KeldaMapConstants.h"

#include <QString>
#include <cstdint>

// The map engine as the program drives it: one method per operation, all called
// on the user-interface thread. The program receives no events from the engine;
// it polls the state queries.
//
// Conventions: longitudes and latitudes are decimal degrees (east and north
// positive); screen points are pixels of the engine's widget; indexes are
// 0-based unless a method says otherwise; `bool` results are success or a state
// flag, `int` results are counts, indexes or states, and -1 means refusal or
// "none" where stated.
//
// Every call returns with its answer. The engine builds its road network and
// plans routes on a worker thread of its own; the calls that need a plan wait
// for it (marked "Waits" below), the others never wait for the worker.

// The major category code that stands for every category in SetSearchCategory.
constexpr int kEveryPlaceMajor = 12;

class CKeldaMap
{
public:
    virtual ~CKeldaMap() = default;

    // --- View -----------------------------------------------------------------
    // Mode 1 north-up, 2 heading-up (the map turns with the course), 3 bird's-eye.
    virtual void SetViewMode(int mode) = 0;
    virtual int GetViewMode() const = 0;
    // 0 day palette, 1 night palette.
    virtual void SetDisplayMode(int mode) = 0;
    virtual int GetDisplayMode() const = 0;
    // Moves the view point: dx, dy in pixels (dy > 0 lifts the eye behind the
    // vehicle in bird's-eye mode), the last two reserved and passed as 0.
    virtual void SetViewOffset(int dx, int dy, int reserved1, int reserved2) = 0;
    virtual void PanBy(int dx, int dy) = 0;
    // Scales the view by `scale` around a point: flag 0 takes (x, y) as a pixel,
    // flag 1 as longitude and latitude (which then also becomes the centre).
    virtual void ZoomAt(double scale, double x, double y, int flag) = 0;
    // 0 nothing, 1 centre on click, 2 auto-roam, 3 coordinate measure, 4 distance measure.
    virtual void SetMouseTool(int tool) = 0;
    virtual int GetMouseTool() const = 0;
    // Rebuilds the overlays (route, route line, marks) from the engine's state.
    virtual void RefreshOverlays() = 0;
    virtual void RedrawMap() = 0;

    // --- Coordinates and regions ----------------------------------------------
    virtual double ScreenToLongitude(int x, int y) const = 0;
    virtual double ScreenToLatitude(int x, int y) const = 0;
    virtual double GetMapCenterLongitude() const = 0;
    virtual double GetMapCenterLatitude() const = 0;
    // Region number 1..32 of the search regions under the point, searching up
    // to `toleranceMetres` around it; <= 0 when none.
    virtual int FindRegionAt(double longitude, double latitude, double toleranceMetres) const = 0;
    // Moves the view onto an installed map sheet (its sheet number).
    virtual bool ShowMapSheet(int sheetNumber) = 0;

    // --- Layers ---------------------------------------------------------------
    virtual int GetLayerGroupCount() const = 0;
    virtual QString GetLayerGroupName(int group) const = 0;
    virtual int GetLayerCount(int group) const = 0;
    // Name of the layer; `visible` becomes non-zero when it is shown.
    virtual QString GetLayerInfo(int group, int layer, int& visible) const = 0;
    virtual void SetLayerVisible(int group, int layer, int visible) = 0;
    virtual void RefreshLayers() = 0;
    // Applies the group's switches and keeps them for the next start.
    virtual void CommitLayerGroup(int group) = 0;

    // --- Vehicle, labels, voice -----------------------------------------------
    virtual bool SetVehicleBitmap(const QString& path) = 0;
    virtual void ShowVehicle(int show) = 0;
    // Feeds a GPS fix: moves the vehicle, records the track, drives guidance.
    // Does not wait: a re-route on leaving the route is planned meanwhile and the
    // fixes fed until it is ready guide on the new route, in order.
    // The last three values as the program passes them (5, 1, 1): `sourceKind` 5 =
    // serial NMEA receiver; `follow` is reserved (the view follows the vehicle in
    // heading-up and bird's-eye mode and while a navigation runs); `record` 1 =
    // the fix may enter the track while track recording is on.
    virtual void SetGpsFix(double longitude, double latitude, double altitude, double course,
                           double speed, int year, int month, int day, int hour, int minute,
                           int second, int sourceKind, int follow, int record) = 0;
    // Shows the prompt on the map and speaks it; flag 1 = a navigation prompt
    // that interrupts the one being spoken, 0 = an informative one that queues.
    virtual void Speak(const QString& text, int flag) = 0;
    virtual void SetVoiceVolume(int volume) = 0; // 0..9
    virtual void SetVoiceSpeed(int speed) = 0;   // 0..9
    virtual int GetVoiceVolume() const = 0;
    virtual int GetVoiceSpeed() const = 0;
    // Muted, prompts are shown but not spoken.
    virtual void SetVoiceMute(int mute) = 0;
    virtual bool GetVoiceMute() const = 0;
    // A text label at a screen point; `style` 5 = address-book mark, `size` 1 =
    // normal, `reserved` 0.
    virtual bool AddMapLabel(int x, int y, const QString& text, int style, int size,
                             int reserved) = 0;

    // --- Route points and planning --------------------------------------------
    // `reserved` 0; `snap` 1 snaps the point onto the nearest routable road (of
    // the network built last; again once a newer one is ready). Do not wait.
    virtual bool SetStartPoint(double longitude, double latitude, int reserved, int snap,
                               const QString& label) = 0;
    virtual bool AddViaPoint(double longitude, double latitude, int reserved,
                             const QString& label) = 0;
    virtual bool SetEndPoint(double longitude, double latitude, int reserved, int snap,
                             const QString& label) = 0;
    virtual void ClearRoutePoints() = 0;
    virtual bool HasStartPoint() const = 0;
    virtual bool HasDestination() const = 0;
    // 1-based number of the via point at the point, <= 0 when none.
    virtual int FindViaPoint(double longitude, double latitude) const = 0;
    virtual bool DeleteViaPoint(int number) = 0;
    virtual void ClearViaPoints() = 0;
    // Waits for the road network (right after the sheets load) and the plan.
    virtual bool PlanRoute() = 0;
    virtual bool HasRoute() const = 0;
    virtual void ClearRoute() = 0;
    // 1 shortest distance, 2 shortest time.
    virtual void SetRoutePreference(int preference) = 0;
    virtual int GetRoutePreference() const = 0;
    virtual double GetOffRouteDistance() const = 0;
    virtual void SetOffRouteDistance(double metres) = 0;
    virtual bool GetAutoReroute() const = 0;
    virtual void SetAutoReroute(bool on) = 0;
    // The planned route as bytes, valid until ReleaseRouteData; nullptr when none.
    virtual const std::uint8_t* GetRouteData(int& length) = 0;
    virtual void ReleaseRouteData() = 0;
    // Restores a route byte by byte: -1 rejects the byte, then FinishRouteData
    // checks the whole and makes it the planned route.
    virtual int PutRouteDataByte(int byte) = 0;
    virtual bool FinishRouteData() = 0;

    // --- Navigation -----------------------------------------------------------
    virtual bool IsRouteNavigating() const = 0;
    virtual void SetRouteNavigation(int on) = 0;
    // A route from the vehicle's position to the destination (or the nearest
    // place of a kind), navigated at once. `preference` 2 = shortest time.
    // Both wait for the road network and the plan.
    virtual bool NavigateFromPosition(double longitude, double latitude, int preference) = 0;
    // Kinds: 0 hospital, 1 fuel station, 2 parking, 3 expressway entrance, 4 supermarket.
    virtual bool NavigateToNearest(double longitude, double latitude, int preference, int kind) = 0;
    virtual bool HasPositionRoute() const = 0;
    virtual bool IsPositionRouteNavigating() const = 0;
    virtual void SetPositionRouteNavigation(int on) = 0;

    // Trip road book of the planned route.
    virtual int GetRoadBookCount() = 0;
    // Road name of row `row`; turn code and distance in metres.
    virtual QString GetRoadBookItem(int row, int& turnCode, int& distance) = 0;
    virtual void ReleaseRoadBook() = 0;

    // --- Route line -----------------------------------------------------------
    // `mode` 2 = a point placed by hand, 1 = a point read from a file.
    virtual bool AddRouteLinePoint(double longitude, double latitude, const QString& name,
                                   int mode) = 0;
    // Waypoint numbers are 1-based.
    virtual bool DeleteRouteLinePoint(int number) = 0;
    virtual bool RenameRouteLinePoint(int number, const QString& name) = 0;
    virtual bool SwapRouteLinePoints(int first, int second) = 0;
    virtual int FindRouteLinePoint(double longitude, double latitude) const = 0;
    virtual int GetRouteLinePointCount() const = 0;
    virtual void ClearRouteLine() = 0;
    virtual void ShowRouteLine(int show) = 0;
    virtual bool PlanRouteLine() = 0;
    virtual bool IsRouteLineNavigating() const = 0;
    virtual void SetRouteLineNavigation(int on) = 0;

    // --- Playback -------------------------------------------------------------
    // Simulation actions: 0 start, 1 play/pause, 2 stop, 3 end; `arg` reserved 0.
    virtual bool ControlSimulation(int action, int arg) = 0;
    // 0 none, 1 paused, 2 running, 3 finished.
    virtual int GetSimulationState() const = 0;
    virtual void SetSimulationSpeed(double kmh) = 0;
    virtual double GetSimulationSpeed() const = 0;

    // --- Tracks ---------------------------------------------------------------
    virtual bool GetShowTrack() const = 0;
    virtual void SetShowTrack(bool on) = 0;
    virtual bool GetCorrectTrack() const = 0;
    virtual void SetCorrectTrack(bool on) = 0;
    virtual bool GetRecordTrack() const = 0;
    virtual void SetRecordTrack(bool on) = 0;
    virtual int GetTrackCount() const = 0;
    virtual QString GetTrackName(int track) const = 0;
    virtual void SetTrackName(int track, const QString& name) = 0;
    // 0x00RRGGBB.
    virtual std::uint32_t GetTrackColor(int track) const = 0;
    virtual void SetTrackColor(int track, int red, int green, int blue) = 0;
    virtual bool DeleteTrack(int track) = 0;
    virtual void ClearTracks() = 0;
    // Hides the replay and the vehicle before a track is overviewed.
    virtual void PrepareOverview() = 0;
    // `show` 1 draws the track and fits the view to it (`fit` 1); (t, 0, 0) ends it.
    virtual void SetTrackOverview(int track, int show, int fit) = 0;
    // `follow` 1 keeps the replayed vehicle in view, `speed` 1 = real time.
    virtual bool StartTrackReplay(int track, int follow, int speed) = 0;
    // Actions: 1 play/pause, 2 stop (arg = ms to fade the vehicle), 3 end (arg 1).
    virtual bool ControlTrackReplay(int action, int arg) = 0;
    // 0 none, 1 paused, 2 running, 3 finished.
    virtual int GetTrackReplayState() const = 0;

    // --- Place search ---------------------------------------------------------
    virtual void SetSearchRegion(int region) = 0;
    virtual int GetCurrentCityIndex() const = 0;
    virtual int GetCityCount() const = 0;
    virtual QString GetCityName(int city) const = 0;
    // Major category code and subcategory code (0 = all); major kEveryPlaceMajor
    // searches every category.
    virtual void SetSearchCategory(int major, int sub) = 0;

    virtual int SearchByCategory(int city) = 0;
    virtual int SearchByInitials(int city, const QString& letters) = 0;
    virtual int SearchByKeyword(int city, const QString& keyword) = 0;
    virtual int SearchNearby(int city, double longitude, double latitude, double radiusMetres) = 0;
    virtual QString GetCategoryResultName(int index) const = 0;
    virtual QString GetInitialsResultName(int index) const = 0;
    virtual QString GetKeywordResultName(int index) const = 0;
    virtual QString GetNearbyResultName(int index) const = 0;
    virtual double GetNearbyResultDistance(int index) const = 0;

    // Result actions. `mode` of Show…: 5 = centre on the place at street scale and
    // mark it, 1 = centre at the current scale, 0 = remove the mark; `reserved` 0. A page may call
    // another kind's action with its own index: the engine resolves it against the search that ran
    // last.
    virtual bool ShowCategoryResult(int index, int mode, int reserved) = 0;
    virtual bool ShowKeywordResult(int index, int mode, int reserved) = 0;
    virtual bool SaveCategoryResultToAddressBook(int index) = 0;
    virtual bool SaveInitialsResultToAddressBook(int index) = 0;
    virtual bool SaveKeywordResultToAddressBook(int index) = 0;
    virtual bool SetCategoryResultAsStart(int index, int reserved) = 0;
    virtual bool SetInitialsResultAsStart(int index, int reserved) = 0;
    virtual bool SetKeywordResultAsStart(int index, int reserved) = 0;
    virtual bool AddCategoryResultAsVia(int index, int reserved) = 0;
    virtual bool AddInitialsResultAsVia(int index, int reserved) = 0;
    virtual bool AddKeywordResultAsVia(int index, int reserved) = 0;
    virtual bool SetCategoryResultAsEnd(int index, int reserved) = 0;
    virtual bool SetInitialsResultAsEnd(int index, int reserved) = 0;
    virtual bool SetKeywordResultAsEnd(int index, int reserved) = 0;
    virtual void ReleaseCategorySearch() = 0;
    virtual void ReleaseInitialsSearch() = 0;
    virtual void ReleaseKeywordSearch() = 0;
    virtual void ReleaseNearbySearch() = 0;

    // --- Address book ---------------------------------------------------------
    // Adds an entry: `pointKind` 1 = (x, y) is a view pixel, 0 = longitude and
    // latitude; `type` 1..16 of the address-book types, 0 = unspecified.
    virtual bool AddAddressBookEntry(double x, double y, int pointKind, int type,
                                     const QString& phone, const QString& address,
                                     const QString& name, const QString& note) = 0;
    virtual int GetAddressBookCount() const = 0;
    virtual QString GetAddressBookName(int index) const = 0;
    virtual QString GetAddressBookPhone(int index) const = 0;
    virtual QString GetAddressBookAddress(int index) const = 0;
    virtual QString GetAddressBookNote(int index) const = 0;
    virtual int GetAddressBookType(int index) const = 0;
    virtual double GetAddressBookLongitude(int index) const = 0;
    virtual double GetAddressBookLatitude(int index) const = 0;
    virtual bool SetAddressBookName(int index, const QString& name) = 0;
    virtual bool SetAddressBookPhone(int index, const QString& phone) = 0;
    virtual bool SetAddressBookAddress(int index, const QString& address) = 0;
    virtual bool SetAddressBookNote(int index, const QString& note) = 0;
    virtual bool SetAddressBookType(int index, int type) = 0;
    virtual bool DeleteAddressBookEntry(int index) = 0;
    virtual void ClearAddressBook() = 0;
    // `mode` 1 = centre on the entry, 5 = centre at street scale and mark it;
    // (0, 0, 0) removes the mark. `reserved` 0.
    virtual bool ShowAddressBookEntry(int index, int mode, int reserved) = 0;
    virtual void SetAddressBookMarksVisible(int on) = 0;
    // Writes pending changes of the book to storage.
    virtual void ReleaseAddressBook() = 0;
};
