/*
 * Hosts the map in a widget: it owns the viewport, sheets, layers and labels, and passes fixes,
 * clicks and painting on to the place, track and navigation engines. A change to the view goes
 * through mapChanged, which asks for a full redraw, or mapMoved, which allows a quicker one and
 * starts the settle timer; following the vehicle marks the map dirty itself. The next paint brings
 * the cached frame up to date if it is dirty and draws the overlays over it. Methods that convert
 * pixels call syncSize first, because the widget's size can run ahead of the viewport's.
 */
#include "keldamap/control/KeldaMapControl.h"

#include "keldamap/control/MapDecorations.h"
#include "keldamap/control/MapNotices.h"
#include "keldamap/navigation/NavigationEngine.h"
#include "keldamap/places/PlaceEngine.h"
#include "keldamap/tracks/TrackEngine.h"
#include "sheet/GeoMath.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace kelda;

namespace {

// How long a prompt stays on the map; a new prompt starts the time again.
constexpr int kPromptMs = 4000;
// A press that moves less than this is a click.
constexpr int kDragThreshold = 4;
// A moving view is drawn in full once it has rested this long.
constexpr int kSettleMs = 150;

// Centres the box and takes the coarser of the two scales, so that both sides fit, with 5% to
// spare. A box of 19200 by 5400 world metres in 1920 by 1080 pixels needs 10 across and 5 down,
// and is shown at 10.5.
void FitViewport(Viewport& vp, const GeoBox& box)
{
    const WorldPoint sw = WorldFromUnits({box.minLon, box.minLat});
    const WorldPoint ne = WorldFromUnits({box.maxLon, box.maxLat});
    vp.setCenter({(sw.x + ne.x) / 2, (sw.y + ne.y) / 2});
    const double mpp =
        std::max((ne.x - sw.x) / std::max(1, vp.width()), (ne.y - sw.y) / std::max(1, vp.height()));
    vp.setMetresPerPixel(mpp * 1.05);
}

} // namespace

KeldaMapControl::KeldaMapControl(const QString& programFolder, const QString& sheetFolder,
                                 QWidget* parent)
    : QWidget(parent), programFolder_(programFolder), sheetFolder_(sheetFolder)
{
    // Qt no longer clears the widget before a paint, so paintAll has to cover the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive without a pressed button too: auto-roam and the rubber band of a distance
    // depend on them.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    layerFile_ = QDir(programFolder_).filePath(QStringLiteral("Conf/layers.conf"));
    layers_.load(layerFile_);
    settingsFile_ = QDir(programFolder_).filePath(QStringLiteral("Conf/navigation.conf"));
    settings_ = EngineSettings::Load(settingsFile_);
    voice_.setVolume(settings_.voiceVolume);
    voice_.setSpeed(settings_.voiceSpeed);
    viewport_.setSize(std::max(1, width()), std::max(1, height()));
    viewport_.setCenter(WorldFromDegrees(116.397, 39.908));
    viewport_.setMetresPerPixel(2000);

    promptTimer_.setSingleShot(true);
    connect(&promptTimer_, &QTimer::timeout, this, [this] {
        prompt_.clear();
        update();
    });
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(kSettleMs);
    connect(&settleTimer_, &QTimer::timeout, this, [this] { settle(); });

    // The sheets are loaded before the engines exist, which is why mapChanged tests navigation_
    // for null.
    if (ReloadMapSheets() > 0) {
        fitToBox(data_.bounds());
        // The widget may not have its final size yet, so syncSize repeats the fit once when the
        // size first changes.
        fitPending_ = true;
    }
    createPlaceEngine();
    createTrackEngine();
    createNavigationEngine();
}

KeldaMapControl::~KeldaMapControl() = default;

// Brings the viewport to the widget's size, at least 1 by 1, and does nothing when they already
// agree. It is const so that the coordinate queries can call it, yet it changes the viewport and
// marks the map dirty.
void KeldaMapControl::syncSize() const
{
    const int w = std::max(1, width()), h = std::max(1, height());
    if (viewport_.width() == w && viewport_.height() == h)
        return;
    viewport_.setSize(w, h);
    if (fitPending_) {
        // Cleared before fitting, so later resizes keep the view the user has.
        fitPending_ = false;
        FitViewport(viewport_, data_.bounds());
    }
    mapDirty_ = true;
}

// ---- Sheets ------------------------------------------------------------------------------------

int KeldaMapControl::ReloadMapSheets()
{
    const QByteArray folder = QDir::cleanPath(sheetFolder_).toUtf8();
    const int count = data_.loadInstalled(folder.toStdString());
    // The regions are derived from the loaded sheets and must be rebuilt after each load.
    regions_.build(data_);
    mapChanged();
    return count;
}

void KeldaMapControl::fitToBox(const GeoBox& box)
{
    syncSize();
    if (box.isEmpty())
        return;
    FitViewport(viewport_, box);
    mapChanged();
}

// A false result leaves the view where it was, although the store may have been read again.
bool KeldaMapControl::ShowMapSheet(int sheetNumber)
{
    const LoadedSheet* sheet = data_.findSheet(sheetNumber);
    if (!sheet) {
        // Installed since the start (a map update): read the store again.
        ReloadMapSheets();
        sheet = data_.findSheet(sheetNumber);
    }
    if (!sheet)
        return false;
    viewMovedByUser();
    fitToBox(sheet->bounds);
    return true;
}

void KeldaMapControl::SetMapView(double longitude, double latitude, double metresPerPixel)
{
    // Written as a negated comparison so that a NaN scale is refused as well as zero and negative
    // ones.
    if (!ValidMapLonLat(longitude, latitude) || !(metresPerPixel > 0))
        return;
    syncSize();
    viewMovedByUser();
    viewport_.setCenter(WorldFromDegrees(longitude, latitude));
    // The caller gives metres on the ground while the viewport counts world metres. Where the
    // ground scale is 0.5, 4 ground metres per pixel become 8 world metres.
    viewport_.setMetresPerPixel(metresPerPixel / GroundScaleAt(latitude));
    mapChanged();
}

// ---- View --------------------------------------------------------------------------------------

void KeldaMapControl::SetViewMode(int mode)
{
    // The range test relies on the view modes being numbered without gaps from NorthUp to
    // BirdsEye.
    if (mode < ViewMode::NorthUp || mode > ViewMode::BirdsEye)
        return;
    viewMode_ = mode;
    viewport_.setPerspective(mode == ViewMode::BirdsEye);
    updateRotation();
    followVehicle();
    mapChanged();
}

void KeldaMapControl::updateRotation()
{
    // Without a fix there is no reported course to turn by, so the map stays north up in the other
    // modes too.
    viewport_.setRotation(viewMode_ == ViewMode::NorthUp || !hasFix_ ? 0.0 : vehicleCourse_);
}

void KeldaMapControl::SetDisplayMode(int mode)
{
    if (mode != DisplayMode::Day && mode != DisplayMode::Night)
        return;
    displayMode_ = mode;
    mapChanged();
}

void KeldaMapControl::SetViewOffset(int dx, int dy, int, int)
{
    viewport_.setOffset(dx, dy);
    mapChanged();
}

void KeldaMapControl::PanBy(int dx, int dy)
{
    syncSize();
    viewMovedByUser();
    viewport_.panBy(dx, dy);
    mapMoved();
}

void KeldaMapControl::ZoomAt(double scale, double x, double y, int flag)
{
    syncSize();
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(x) || !std::isfinite(y))
        return;
    viewMovedByUser();
    // With flag 1, x and y are a longitude and latitude that become the centre, and the map is
    // drawn in full. With flag 0 they are a pixel to zoom about, handled as a moving view. Other
    // flags leave the viewport alone.
    if (flag == 1) {
        if (!ValidMapLonLat(x, y))
            return;
        viewport_.setCenter(WorldFromDegrees(x, y));
        // A scale above 1 zooms in: 2 takes 10 metres per pixel to 5.
        viewport_.setMetresPerPixel(viewport_.metresPerPixel() / scale);
    } else if (flag == 0) {
        viewport_.zoomAt(scale, {x, y});
        mapMoved();
        return;
    } else {
        return;
    }
    mapChanged();
}

void KeldaMapControl::SetMouseTool(int tool)
{
    if (tool < MouseTool::None || tool > MouseTool::MeasureDistance)
        return;
    // A distance ended by leaving its tool (the double-click does) keeps its
    // total on the map until the next click; a new measurement starts clean.
    measure_.toolChanged(mouseTool_, tool);
    // Set only after toolChanged, which needs the old tool as well as the new one.
    mouseTool_ = tool;
    // Roaming stops whichever tool comes next; with AutoRoam, the next move without a button
    // reports the pointer again.
    roam_.stop();
    setCursor(tool == MouseTool::MeasureCoordinate || tool == MouseTool::MeasureDistance
                  ? Qt::CrossCursor
              : tool == MouseTool::AutoRoam ? Qt::SizeAllCursor
                                            : Qt::ArrowCursor);
    update();
}

// Repaints without marking the map dirty, so the cached frame is reused and only the overlays are
// drawn anew.
void KeldaMapControl::RefreshOverlays()
{
    update();
}

void KeldaMapControl::RedrawMap()
{
    mapChanged();
}

// For changes that make the last frame useless as a source, such as new sheets, layers or colours.
// It ends the moving state, and with it the pending settle, because the next frame is drawn in
// full anyway.
void KeldaMapControl::mapChanged()
{
    if (navigation_)
        navigation_->OnMapChanged();
    moving_ = false;
    settleTimer_.stop();
    mapDirty_ = true;
    update();
}

// For pans and zooms in progress. moving_ lets the frame cache build on the last frame, and each
// call restarts the timer, so the full drawing comes only after a pause of kSettleMs.
void KeldaMapControl::mapMoved()
{
    moving_ = true;
    settleTimer_.start();
    mapDirty_ = true;
    update();
}

void KeldaMapControl::settle()
{
    // Nothing was simplified, so the frame is already a full one and a redraw would be wasted.
    if (!moving_ && !renderer_.groundTiles())
        return;
    renderer_.setGroundTiles(false);
    mapChanged();
}

// ---- Coordinates and regions ------------------------------------------------------------------

double KeldaMapControl::ScreenToLongitude(int x, int y) const
{
    // A caller may ask before the resize event has arrived; with the old size the pixel would map
    // to the wrong place.
    syncSize();
    return LongitudeOfWorld(viewport_.screenToWorld({double(x), double(y)}));
}

double KeldaMapControl::ScreenToLatitude(int x, int y) const
{
    syncSize();
    return LatitudeOfWorld(viewport_.screenToWorld({double(x), double(y)}));
}

double KeldaMapControl::GetMapCenterLongitude() const
{
    return LongitudeOfWorld(viewport_.center());
}

double KeldaMapControl::GetMapCenterLatitude() const
{
    return LatitudeOfWorld(viewport_.center());
}

int KeldaMapControl::FindRegionAt(double longitude, double latitude, double toleranceMetres) const
{
    return regions_.findRegionAt(longitude, latitude, toleranceMetres);
}

void KeldaMapControl::SetSearchRegion(int region)
{
    // A region outside 1..32 leaves searchRegion_, which the city queries use, unchanged, while
    // places_ is passed the value as given.
    if (region >= 1 && region <= 32)
        searchRegion_ = region;
    places_->SetSearchRegion(region);
}

int KeldaMapControl::GetCurrentCityIndex() const
{
    // Judged at the centre of the map, not at the vehicle.
    return regions_.cityIndexAt(searchRegion_, GetMapCenterLongitude(), GetMapCenterLatitude());
}

int KeldaMapControl::GetCityCount() const
{
    return int(regions_.citiesOf(searchRegion_).size());
}

QString KeldaMapControl::GetCityName(int city) const
{
    const auto& cities = regions_.citiesOf(searchRegion_);
    if (city < 0 || city >= int(cities.size()))
        return {};
    return QString::fromStdString(cities[std::size_t(city)].name);
}

// ---- Layers -----------------------------------------------------------------------------------

int KeldaMapControl::GetLayerGroupCount() const
{
    return layers_.groupCount();
}

QString KeldaMapControl::GetLayerGroupName(int group) const
{
    const LayerGroup* g = layers_.group(group);
    return g ? g->name : QString();
}

int KeldaMapControl::GetLayerCount(int group) const
{
    const LayerGroup* g = layers_.group(group);
    return g ? int(g->layers.size()) : 0;
}

QString KeldaMapControl::GetLayerInfo(int group, int layer, int& visible) const
{
    const Layer* l = layers_.layer(group, layer);
    // visible is written even when the layer does not exist, so the caller gets 0 and an empty
    // name.
    visible = l && l->visible ? 1 : 0;
    return l ? l->name : QString();
}

// Does not redraw, so a caller can switch several layers and pay for one redraw through
// RefreshLayers or CommitLayerGroup.
void KeldaMapControl::SetLayerVisible(int group, int layer, int visible)
{
    layers_.setVisible(group, layer, visible != 0);
}

void KeldaMapControl::RefreshLayers()
{
    mapChanged();
}

void KeldaMapControl::CommitLayerGroup(int group)
{
    layers_.commitGroup(group, layerFile_);
    mapChanged();
}

// ---- Vehicle, labels, voice -------------------------------------------------------------------

bool KeldaMapControl::SetVehicleBitmap(const QString& path)
{
    if (!vehicle_.setBitmap(path))
        return false;
    update();
    return true;
}

void KeldaMapControl::ShowVehicle(int show)
{
    showVehicle_ = show != 0;
    update();
}

bool KeldaMapControl::navigating() const
{
    return navigation_->Guiding();
}

// Receiver fixes reach the tracks and the navigation even while a simulation drives the displayed
// vehicle. A fix with an invalid position is dropped before anything sees it.
void KeldaMapControl::SetGpsFix(double longitude, double latitude, double altitude, double course,
                                double speed, int year, int month, int day, int hour, int minute,
                                int second, int sourceKind, int follow, int record)
{
    if (!ValidMapLonLat(longitude, latitude))
        return;
    tracks_->OnGpsFix(longitude, latitude, altitude, course, speed, year, month, day, hour, minute,
                      second, sourceKind, follow, record);
    navigation_->OnGpsFix(longitude, latitude, course, speed);
    // Kept apart from the displayed vehicle, whose position may come from the simulation.
    receiverFix_ = {longitude, latitude, course, speed};
    // Asked after OnGpsFix, so the answer takes this fix into account.
    if (!navigation_->SimulationOwnsVehicle())
        moveVehicle(longitude, latitude, course, speed);
}

void KeldaMapControl::moveVehicle(double longitude, double latitude, double course, double speed)
{
    vehicleLon_ = longitude;
    vehicleLat_ = latitude;
    // Brings the course into 0 up to 360: -90 becomes 270 and 725 becomes 5. The inner fmod can be
    // negative, hence the added turn and the second fmod. A course that is not finite keeps the
    // last heading.
    if (std::isfinite(course))
        vehicleCourse_ = std::fmod(std::fmod(course, 360.0) + 360.0, 360.0);
    vehicleSpeed_ = std::isfinite(speed) ? speed : 0;
    hasFix_ = true;
    // Only the turning modes change the map here; in north-up the cached frame stays valid unless
    // followVehicle moves the centre.
    if (viewMode_ != ViewMode::NorthUp) {
        updateRotation();
        mapDirty_ = true;
    }
    followVehicle();
    update();
}

void KeldaMapControl::followVehicle()
{
    // In north-up the view follows only during guidance, so someone browsing the map is not pulled
    // back by each fix. The other modes follow whenever there is a fix.
    if (!hasFix_ || (viewMode_ == ViewMode::NorthUp && !navigating()))
        return;
    syncSize();
    viewMovedByUser();
    viewport_.setCenter(WorldFromDegrees(vehicleLon_, vehicleLat_));
    // The ground from tiles while the view follows the vehicle, in full once it rests.
    renderer_.setGroundTiles(true);
    settleTimer_.start();
    // Set directly, because mapChanged would stop the timer just started and mapMoved would mark
    // the view as moving.
    mapDirty_ = true;
}

void KeldaMapControl::Speak(const QString& text, int flag)
{
    if (text.isEmpty())
        return;
    prompt_ = text;
    // Restarts a running timer, so a new prompt gets its full time and is not cleared by the
    // previous one's.
    promptTimer_.start(kPromptMs);
    // Muting silences the voice only; the text still appears on the map.
    if (!settings_.voiceMuted)
        voice_.speak(text, flag == 1);
    update();
}

void KeldaMapControl::SetVoiceVolume(int volume)
{
    voice_.setVolume(volume);
    storeSettings();
}

void KeldaMapControl::SetVoiceSpeed(int speed)
{
    voice_.setSpeed(speed);
    storeSettings();
}

int KeldaMapControl::GetVoiceVolume() const
{
    return voice_.volume();
}

int KeldaMapControl::GetVoiceSpeed() const
{
    return voice_.speed();
}

void KeldaMapControl::SetVoiceMute(int mute)
{
    settings_.voiceMuted = mute != 0;
    storeSettings();
}

bool KeldaMapControl::GetVoiceMute() const
{
    return settings_.voiceMuted;
}

void KeldaMapControl::storeSettings()
{
    // Read back from voice_, so the file gets the values it actually holds and not the ones asked
    // for.
    settings_.voiceVolume = voice_.volume();
    settings_.voiceSpeed = voice_.speed();
    // Until the navigation engine exists, the values read from the file are kept and written back
    // unchanged.
    if (navigation_) {
        settings_.routePreference = navigation_->GetRoutePreference();
        settings_.offRouteM = navigation_->GetOffRouteDistance();
        settings_.simulationKmh = navigation_->GetSimulationSpeed();
    }
    settings_.save(settingsFile_);
}

bool KeldaMapControl::AddMapLabel(int x, int y, const QString& text, int style, int size, int)
{
    syncSize();
    if (text.isEmpty())
        return false;
    if (style == kAddressBookMarkStyle) {
        // The entry's own mark shows it, so hiding the marks or deleting the entry removes it.
        places_->SetAddressBookMarksVisible(1);
        return true;
    }
    // The label is stored by longitude and latitude, so it stays on its place as the view moves.
    const WorldPoint w = viewport_.screenToWorld({double(x), double(y)});
    labels_.add(LongitudeOfWorld(w), LatitudeOfWorld(w), text, size);
    update();
    return true;
}

// ---- Mouse ------------------------------------------------------------------------------------

void KeldaMapControl::mousePressEvent(QMouseEvent* event)
{
    syncSize();
    if (event->button() != Qt::LeftButton) {
        // Ignoring the event lets Qt offer it to the parent widget.
        event->ignore();
        return;
    }
    pressed_ = true;
    dragged_ = false;
    pressPos_ = lastPos_ = event->position().toPoint();
    if (measure_.pressed())
        update();
}

void KeldaMapControl::mouseMoveEvent(QMouseEvent* event)
{
    syncSize();
    const QPoint pos = event->position().toPoint();
    // Only these two tools drag the map. With the others dragged_ stays false, so a press that
    // moves still counts as a click on release.
    if (pressed_ && (mouseTool_ == MouseTool::Centre || mouseTool_ == MouseTool::AutoRoam)) {
        // The distance is horizontal plus vertical: a move of (3, 1) gives 4 and starts a drag,
        // (2, 1) gives 3 and does not.
        if (!dragged_ && (pos - pressPos_).manhattanLength() >= kDragThreshold)
            dragged_ = true;
        if (dragged_) {
            viewMovedByUser();
            const QPoint delta = pos - lastPos_;
            // Negated because the view moves against the pointer: dragging 10 pixels right pans it
            // 10 left, and the ground stays under the cursor.
            viewport_.panBy(-delta.x(), -delta.y());
            mapMoved();
        }
    }
    lastPos_ = pos;
    // A pressed button means a drag, and roaming at the same time would move the map twice.
    if (mouseTool_ == MouseTool::AutoRoam && !pressed_)
        roam_.pointerAt(pos, size());
    if (mouseTool_ == MouseTool::MeasureDistance && measure_.measuring())
        update(); // the rubber band follows the pointer
    event->accept();
}

void KeldaMapControl::mouseReleaseEvent(QMouseEvent* event)
{
    syncSize();
    // A release without a press seen here is passed on, not taken as a click.
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    pressed_ = false;
    // The end of a drag is not a click; the map is drawn in full at once instead of waiting for
    // the timer.
    if (dragged_) {
        settle();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const WorldPoint w = viewport_.screenToWorld({double(pos.x()), double(pos.y())});
    const double lon = LongitudeOfWorld(w), lat = LatitudeOfWorld(w);
    switch (mouseTool_) {
    case MouseTool::Centre:
        viewMovedByUser();
        viewport_.setCenter(w);
        mapChanged();
        break;
    default:
        // The measurement decides by tool whether the click means anything to it, and a repaint
        // follows only if it does.
        if (measure_.clicked(mouseTool_, lon, lat))
            update();
        break;
    }
}

void KeldaMapControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The map view decides what a double click does.
    event->ignore();
}

void KeldaMapControl::leaveEvent(QEvent* event)
{
    // Once the pointer has left, no move events arrive that could steer or end the roaming.
    roam_.stop();
    QWidget::leaveEvent(event);
}

void KeldaMapControl::roamStep(QPointF delta)
{
    // Ends a roam whose step arrives after the tool has changed.
    if (mouseTool_ != MouseTool::AutoRoam) {
        roam_.stop();
        return;
    }
    viewMovedByUser();
    viewport_.panBy(delta.x(), delta.y());
    mapChanged();
}

QString KeldaMapControl::MeasurementText() const
{
    return measure_.text(mouseTool_);
}

// ---- Painting ---------------------------------------------------------------------------------

void KeldaMapControl::resizeEvent(QResizeEvent* event)
{
    syncSize();
    mapChanged();
    QWidget::resizeEvent(event);
}

// Draws one image for the frame cache, which may be just a part of the view. origin is the image's
// place in the widget: with origin (0, 1000), a decoration at y 1040 lies at y 40 in the image.
// Without the shift, the wrong spot would be kept clear.
void KeldaMapControl::renderMap(QImage& image, const Viewport& viewport, const QPoint& origin)
{
    std::vector<QRectF> keepClear = decorationAreas();
    for (QRectF& r : keepClear)
        r.translate(-origin);
    renderer_.setKeepClear(std::move(keepClear));
    renderer_.render(image, viewport, data_, layers_, style(), &lastStats_);
}

void KeldaMapControl::renderMapIfNeeded()
{
    if (!mapDirty_)
        return;
    // Cleared before drawing, so a change reported meanwhile still leads to another redraw.
    mapDirty_ = false;
    frames_.update(viewport_, moving_, [this](QImage& image, const Viewport& vp, QPoint origin) {
        renderMap(image, vp, origin);
    });
}

void KeldaMapControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintAll(painter);
}

QImage KeldaMapControl::renderImage()
{
    syncSize();
    // Ends any simplified drawing first, so the image shows the full map even in the middle of a
    // drag or a drive.
    settle();
    QImage image(viewport_.width(), viewport_.height(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paintAll(painter);
    return image;
}

// Paints from back to front, for the screen and for renderImage alike. The map comes from the
// cache, while everything after it is drawn on each call, so a changed overlay needs only
// update(). The order decides what covers what: the scale bar, notices, north arrow and prompt
// stay on top.
void KeldaMapControl::paintAll(QPainter& p)
{
    syncSize();
    renderMapIfNeeded();
    frames_.paint(p, viewport_, style().background);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (data_.sheets().empty())
        DrawNoMapNotice(p, style(), size());
    tracks_->PaintTracks(p, viewport_);
    places_->Paint(p, viewport_, displayMode_ == DisplayMode::Night);
    tracks_->PaintVehicle(p, viewport_);
    navigation_->Paint(p, viewport_, displayMode_ == DisplayMode::Night);
    const ScreenPointFunction screen = [this](double lon, double lat, QPointF& out) {
        return screenOf(lon, lat, out);
    };
    labels_.draw(p, style(), screen);
    // The pointer position is passed only while it is over the widget, so a measurement has no
    // loose end to draw towards once it leaves.
    measure_.draw(p, style(), mouseTool_, screen,
                  underMouse() ? std::optional(QPointF(mapFromGlobal(QCursor::pos())))
                               : std::nullopt);
    if (showVehicle_ && hasFix_ && !tracks_->HidesVehicle())
        drawVehicle(p);
    DrawScaleBar(p, style(), size(), viewport_.groundMetresPerPixel());
    DrawNotices(p, style(), size(), MapNotices(data_, viewport_));
    DrawNorthArrow(p, style(), size(), viewport_.rotation());
    DrawPrompt(p, style(), size(), prompt_);
}

// Gives the widget position of a place, or false with out untouched when perspective cannot show
// it. True does not mean visible: in the flat view no bounds are tested, and in perspective a
// place far to the side still gets a position.
bool KeldaMapControl::screenOf(double lon, double lat, QPointF& out) const
{
    const GroundPoint g = viewport_.worldToGround(WorldFromDegrees(lon, lat));
    const GroundRect clip = viewport_.groundClip();
    // Towards the horizon the perspective projection gives no usable position, so places outside
    // the clip's depth range are refused before projecting.
    if (viewport_.perspective() && (g.v < clip.minV || g.v > clip.maxV))
        return false;
    const ScreenPoint s = viewport_.groundToScreen(g);
    out = QPointF(s.x, s.y);
    return true;
}

// With a course of 90, the bitmap is turned by 90 on a north-up map and by 0 on a map rotated to
// 90, where the vehicle points up the screen.
void KeldaMapControl::drawVehicle(QPainter& p)
{
    QPointF at;
    if (!screenOf(vehicleLon_, vehicleLat_, at))
        return;
    // The bitmap points up (north); turn it by the course as the map shows it.
    vehicle_.draw(p, at, vehicleCourse_ - viewport_.rotation(), viewport_.perspective());
}

// In widget pixels; renderMap shifts them for each image. The areas depend on the widget's size,
// so they are worked out anew for each drawing.
std::vector<QRectF> KeldaMapControl::decorationAreas() const
{
    return {NorthArrowArea(size()), ScaleBarArea(size())};
}
