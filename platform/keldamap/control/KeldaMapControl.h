#pragma once

// The map engine control: a widget that draws the installed map sheets and implements the
// engine operations the program calls through CKeldaMap.
//
// Constants the program passes, as this control reads them:
//   SetViewMode        1 north-up, 2 heading-up (the map turns with the course), 3 bird's-eye
//                      (a perspective of the ground seen from behind the view point; it turns
//                      with the course too); anything else is ignored.
//   SetDisplayMode     0 day, 1 night palette.
//   SetViewOffset      moves the view point (the map centre and the vehicle in the follow
//                      modes) by (dx, dy) pixels from the middle of the widget; dy > 0 moves it
//                      down, which in bird's-eye shows more of the road ahead.
//   ZoomAt             scale > 1 zooms in; flag 0: (x, y) is a pixel that stays in place (the
//                      wheel: the scaled map shows at once, sharp once the wheel rests),
//                      flag 1: (x, y) is longitude and latitude, which becomes the centre.
//   SetMouseTool       0 nothing, 1 centre on click, 2 auto-roam, 3 coordinate measure,
//                      4 distance measure. Choosing a tool ends any measurement; a distance
//                      ended by choosing 0, 1 or 2 stays shown until the next click. With tools
//                      1 and 2 the map can also be dragged. The cursor shows the tool.
//   Speak              flag 1 interrupts the prompt being spoken, 0 queues.
//   AddMapLabel        style 5 marks an address-book entry just saved there: it shows the
//                      address book's marks (as SetAddressBookMarksVisible 1), which "不显示所有"
//                      and deleting the entry take away again. Other styles draw a plain label
//                      at the map point under (x, y); size 1 is normal, 2 large.
//   SetGpsFix          the view follows the vehicle in heading-up and bird's-eye mode and while
//                      a navigation or a simulated drive runs; while a simulated drive is paused
//                      or running, its vehicle is the one shown.
//
// The right button, the wheel and keys are left to the widget around the control (the map view
// turns them into engine operations).

#include "interface/KeldaMap.h"
#include "keldamap/control/EngineSettings.h"
#include "keldamap/control/MapLabels.h"
#include "keldamap/control/MeasureTool.h"
#include "keldamap/control/RoamTool.h"
#include "keldamap/control/VehicleMarker.h"
#include "keldamap/control/VoicePrompter.h"
#include "keldamap/core/FrameCache.h"
#include "keldamap/core/LayerSet.h"
#include "keldamap/core/MapData.h"
#include "keldamap/core/MapRenderer.h"
#include "keldamap/core/MapStyle.h"
#include "keldamap/core/RegionIndex.h"
#include "keldamap/core/Viewport.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace kelda {
class NavigationEngine;
class PlaceEngine;
class TrackEngine;
} // namespace kelda

class KeldaMapControl : public QWidget, public CKeldaMap
{
    Q_OBJECT

public:
    // programFolder: where Conf/ (layer switches) lies; sheetFolder: the installed sheets (the
    // program's map/ folder). Both are UTF-8 or native paths; the sheets are loaded at once.
    KeldaMapControl(const QString& programFolder, const QString& sheetFolder,
                    QWidget* parent = nullptr);
    ~KeldaMapControl() override;

    // --- View
    void SetViewMode(int mode) override;
    int GetViewMode() const override { return viewMode_; }
    void SetDisplayMode(int mode) override;
    int GetDisplayMode() const override { return displayMode_; }
    void SetViewOffset(int dx, int dy, int reserved1, int reserved2) override;
    void PanBy(int dx, int dy) override;
    void ZoomAt(double scale, double x, double y, int flag) override;
    void SetMouseTool(int tool) override;
    int GetMouseTool() const override { return mouseTool_; }
    void RefreshOverlays() override;
    void RedrawMap() override;

    // --- Coordinates and regions
    double ScreenToLongitude(int x, int y) const override;
    double ScreenToLatitude(int x, int y) const override;
    double GetMapCenterLongitude() const override;
    double GetMapCenterLatitude() const override;
    int FindRegionAt(double longitude, double latitude, double toleranceMetres) const override;
    bool ShowMapSheet(int sheetNumber) override;

    // --- Layers
    int GetLayerGroupCount() const override;
    QString GetLayerGroupName(int group) const override;
    int GetLayerCount(int group) const override;
    QString GetLayerInfo(int group, int layer, int& visible) const override;
    void SetLayerVisible(int group, int layer, int visible) override;
    void RefreshLayers() override;
    void CommitLayerGroup(int group) override;

    // --- Vehicle, labels, voice
    bool SetVehicleBitmap(const QString& path) override;
    void ShowVehicle(int show) override;
    void SetGpsFix(double longitude, double latitude, double altitude, double course, double speed,
                   int year, int month, int day, int hour, int minute, int second, int sourceKind,
                   int follow, int record) override;
    void Speak(const QString& text, int flag) override;
    void SetVoiceVolume(int volume) override;
    void SetVoiceSpeed(int speed) override;
    int GetVoiceVolume() const override;
    int GetVoiceSpeed() const override;
    void SetVoiceMute(int mute) override;
    bool GetVoiceMute() const override;
    bool AddMapLabel(int x, int y, const QString& text, int style, int size, int reserved) override;

    // --- Regions and cities of the search pages
    void SetSearchRegion(int region) override;
    int GetCurrentCityIndex() const override;
    int GetCityCount() const override;
    QString GetCityName(int city) const override;

    // --- Place search and address book: the place part (places/PlaceEngine.h documents their
    // constants), forwarded in KeldaMapControlPlaces.cpp.
    void SetSearchCategory(int major, int sub) override;
    int SearchByCategory(int city) override;
    int SearchByInitials(int city, const QString& letters) override;
    int SearchByKeyword(int city, const QString& keyword) override;
    int SearchNearby(int city, double longitude, double latitude, double radiusMetres) override;
    QString GetCategoryResultName(int index) const override;
    QString GetInitialsResultName(int index) const override;
    QString GetKeywordResultName(int index) const override;
    QString GetNearbyResultName(int index) const override;
    double GetNearbyResultDistance(int index) const override;
    bool ShowCategoryResult(int index, int mode, int reserved) override;
    bool ShowKeywordResult(int index, int mode, int reserved) override;
    bool SaveCategoryResultToAddressBook(int index) override;
    bool SaveInitialsResultToAddressBook(int index) override;
    bool SaveKeywordResultToAddressBook(int index) override;
    bool SetCategoryResultAsStart(int index, int reserved) override;
    bool SetInitialsResultAsStart(int index, int reserved) override;
    bool SetKeywordResultAsStart(int index, int reserved) override;
    bool AddCategoryResultAsVia(int index, int reserved) override;
    bool AddInitialsResultAsVia(int index, int reserved) override;
    bool AddKeywordResultAsVia(int index, int reserved) override;
    bool SetCategoryResultAsEnd(int index, int reserved) override;
    bool SetInitialsResultAsEnd(int index, int reserved) override;
    bool SetKeywordResultAsEnd(int index, int reserved) override;
    void ReleaseCategorySearch() override;
    void ReleaseInitialsSearch() override;
    void ReleaseKeywordSearch() override;
    void ReleaseNearbySearch() override;

    bool AddAddressBookEntry(double x, double y, int pointKind, int type, const QString& phone,
                             const QString& address, const QString& name,
                             const QString& note) override;
    int GetAddressBookCount() const override;
    QString GetAddressBookName(int index) const override;
    QString GetAddressBookPhone(int index) const override;
    QString GetAddressBookAddress(int index) const override;
    QString GetAddressBookNote(int index) const override;
    int GetAddressBookType(int index) const override;
    double GetAddressBookLongitude(int index) const override;
    double GetAddressBookLatitude(int index) const override;
    bool SetAddressBookName(int index, const QString& name) override;
    bool SetAddressBookPhone(int index, const QString& phone) override;
    bool SetAddressBookAddress(int index, const QString& address) override;
    bool SetAddressBookNote(int index, const QString& note) override;
    bool SetAddressBookType(int index, int type) override;
    bool DeleteAddressBookEntry(int index) override;
    void ClearAddressBook() override;
    bool ShowAddressBookEntry(int index, int mode, int reserved) override;
    void SetAddressBookMarksVisible(int on) override;
    void ReleaseAddressBook() override;

    // --- Tracks: the track part (tracks/TrackEngine.h documents their constants), forwarded in
    // KeldaMapControlTracks.cpp.
    bool GetShowTrack() const override;
    void SetShowTrack(bool on) override;
    bool GetCorrectTrack() const override;
    void SetCorrectTrack(bool on) override;
    bool GetRecordTrack() const override;
    void SetRecordTrack(bool on) override;
    int GetTrackCount() const override;
    QString GetTrackName(int track) const override;
    void SetTrackName(int track, const QString& name) override;
    std::uint32_t GetTrackColor(int track) const override;
    void SetTrackColor(int track, int red, int green, int blue) override;
    bool DeleteTrack(int track) override;
    void ClearTracks() override;
    void PrepareOverview() override;
    void SetTrackOverview(int track, int show, int fit) override;
    bool StartTrackReplay(int track, int follow, int speed) override;
    bool ControlTrackReplay(int action, int arg) override;
    int GetTrackReplayState() const override;

    // --- Route points and planning, navigation, route line and playback: the navigation part
    // (navigation/NavigationEngine.h documents their constants), forwarded in
    // KeldaMapControlNavigation.cpp.
    bool SetStartPoint(double longitude, double latitude, int reserved, int snap,
                       const QString& label) override;
    bool AddViaPoint(double longitude, double latitude, int reserved,
                     const QString& label) override;
    bool SetEndPoint(double longitude, double latitude, int reserved, int snap,
                     const QString& label) override;
    void ClearRoutePoints() override;
    bool HasStartPoint() const override;
    bool HasDestination() const override;
    int FindViaPoint(double longitude, double latitude) const override;
    bool DeleteViaPoint(int number) override;
    void ClearViaPoints() override;
    bool PlanRoute() override;
    bool HasRoute() const override;
    void ClearRoute() override;
    void SetRoutePreference(int preference) override;
    int GetRoutePreference() const override;
    double GetOffRouteDistance() const override;
    void SetOffRouteDistance(double metres) override;
    bool GetAutoReroute() const override;
    void SetAutoReroute(bool on) override;
    const std::uint8_t* GetRouteData(int& length) override;
    void ReleaseRouteData() override;
    int PutRouteDataByte(int byte) override;
    bool FinishRouteData() override;

    bool IsRouteNavigating() const override;
    void SetRouteNavigation(int on) override;
    bool NavigateFromPosition(double longitude, double latitude, int preference) override;
    bool NavigateToNearest(double longitude, double latitude, int preference, int kind) override;
    bool HasPositionRoute() const override;
    bool IsPositionRouteNavigating() const override;
    void SetPositionRouteNavigation(int on) override;
    int GetRoadBookCount() override;
    QString GetRoadBookItem(int row, int& turnCode, int& distance) override;
    void ReleaseRoadBook() override;

    bool AddRouteLinePoint(double longitude, double latitude, const QString& name,
                           int mode) override;
    bool DeleteRouteLinePoint(int number) override;
    bool RenameRouteLinePoint(int number, const QString& name) override;
    bool SwapRouteLinePoints(int first, int second) override;
    int FindRouteLinePoint(double longitude, double latitude) const override;
    int GetRouteLinePointCount() const override;
    void ClearRouteLine() override;
    void ShowRouteLine(int show) override;
    bool PlanRouteLine() override;
    bool IsRouteLineNavigating() const override;
    void SetRouteLineNavigation(int on) override;

    bool ControlSimulation(int action, int arg) override;
    int GetSimulationState() const override;
    void SetSimulationSpeed(double kmh) override;
    double GetSimulationSpeed() const override;

    // --- Beyond the program's operations: tools, tests, the map update.
    // Reads the installed sheets again (after an import); returns how many are loaded.
    int ReloadMapSheets();
    const kelda::MapData& mapData() const { return data_; }
    const kelda::Viewport& viewport() const
    {
        syncSize();
        return viewport_;
    }
    // Centres the view on a point at a scale in ground metres per pixel.
    void SetMapView(double longitude, double latitude, double metresPerPixel);
    // The prompts spoken so far, oldest first.
    const kelda::VoicePrompter& voice() const { return voice_; }
    // Draws what the widget shows into an image of the widget's size.
    QImage renderImage();
    const kelda::RenderStats& lastRenderStats() const { return lastStats_; }
    // Text of the measurement shown (coordinates or distance), empty without one.
    QString MeasurementText() const;
    const kelda::PlaceEngine& places() const { return *places_; }
    const kelda::TrackEngine& tracks() const { return *tracks_; }
    // The vehicle arrow is on the map: shown, and placed by a fix or a simulated drive.
    bool VehicleShown() const { return showVehicle_ && hasFix_; }
    kelda::NavigationEngine& navigation() { return *navigation_; }
    const kelda::NavigationEngine& navigation() const { return *navigation_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static constexpr int kAddressBookMarkStyle = 5;
    static constexpr int kRouteLineFromFile = 1;

    void paintAll(QPainter& painter);
    void renderMapIfNeeded();
    void renderMap(QImage& image, const kelda::Viewport& viewport, const QPoint& origin);
    // Map areas the decorations cover, kept free of labels.
    std::vector<QRectF> decorationAreas() const;
    void drawVehicle(QPainter& p);
    const kelda::MapStyle& style() const
    {
        return displayMode_ == DisplayMode::Night ? night_ : day_;
    }
    // Screen point of a geographic point; false when it is not on the drawn ground.
    bool screenOf(double lon, double lat, QPointF& out) const;
    void fitToBox(const kelda::GeoBox& box);
    void syncSize() const;
    void viewMovedByUser() { fitPending_ = false; }
    void updateRotation();
    void moveVehicle(double longitude, double latitude, double course, double speed);
    void followVehicle();
    void mapChanged();
    // The view moves under the user's hand: show the last frame moved at once and draw the map
    // in full when the movement pauses.
    void mapMoved();
    void settle();
    void roamStep(QPointF delta);
    bool navigating() const;
    // Centres the view on the point, at the scale asked for (ground metres per pixel) or,
    // without one (<= 0), at the current one.
    void centreView(double lon, double lat, double metresPerPixel);
    void createPlaceEngine();
    void createTrackEngine();
    void createNavigationEngine();
    // A navigation was switched on just now: the view goes to street level around the vehicle.
    void zoomToVehicleOnStart(bool wasNavigating);
    // Keeps the settings the engine holds now for the next start.
    void storeSettings();

    QString programFolder_;
    QString sheetFolder_;
    QString layerFile_;
    QString settingsFile_;
    kelda::EngineSettings settings_;

    kelda::MapData data_;
    kelda::RegionIndex regions_;
    // Refer to data_ and regions_, so they are declared after them and go first.
    std::unique_ptr<kelda::PlaceEngine> places_;
    std::unique_ptr<kelda::TrackEngine> tracks_;
    kelda::LayerSet layers_;
    kelda::MapRenderer renderer_;
    // The widget's size reaches a hidden widget without a resize event: size() is the truth.
    mutable kelda::Viewport viewport_;
    kelda::MapStyle day_ = kelda::MapStyle::Day();
    kelda::MapStyle night_ = kelda::MapStyle::Night();
    kelda::VoicePrompter voice_;
    kelda::RenderStats lastStats_;

    int viewMode_ = ViewMode::NorthUp;
    int displayMode_ = DisplayMode::Day;
    int mouseTool_ = MouseTool::Centre;
    int searchRegion_ = 1;

    kelda::FrameCache frames_;
    mutable bool mapDirty_ = true;
    bool moving_ = false;
    QTimer settleTimer_;
    // The view still shows all sheets as fitted at the start: fit again at the first real size.
    mutable bool fitPending_ = false;

    kelda::VehicleMarker vehicle_;
    bool showVehicle_ = false;
    bool hasFix_ = false;
    double vehicleLon_ = 0, vehicleLat_ = 0, vehicleCourse_ = 0, vehicleSpeed_ = 0;
    // The receiver's last fix, where the vehicle goes back to when a simulated drive ends.
    std::optional<std::array<double, 4>> receiverFix_;

    kelda::MapLabels labels_;

    QString prompt_;
    QTimer promptTimer_;

    kelda::MeasureTool measure_;

    // Dragging and auto-roam.
    bool pressed_ = false;
    bool dragged_ = false;
    QPoint pressPos_;
    QPoint lastPos_;
    kelda::RoamTool roam_{[this](QPointF delta) { roamStep(delta); }};

    // Refers to data_ and speaks through voice_, so it is declared last and goes first.
    std::unique_ptr<kelda::NavigationEngine> navigation_;
};
