/*
 * Shows the map in a Qt widget and ties together the sheets, the viewport, the place and
 * navigation engines, the voice and the mouse tools. Calls and mouse events change the viewport or
 * other state, then mark the map image dirty through mapChanged or mapMoved, or just ask for a
 * repaint when only something drawn on top has changed. paintAll brings the image up to date if it
 * is dirty and draws the overlays over it afresh each time. Code that works with pixels calls
 * syncSize first, because the viewport keeps its own copy of the widget's size.
 */
#include "keldamap/KeldaMapControl.h"

#include "keldamap/MapNotices.h"
#include "keldamap/navigation/NavigationEngine.h"
#include "keldamap/places/PlaceEngine.h"
#include "keldamap/sheet/GeoMath.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using namespace kelda;

namespace {

// Counted from the latest prompt, as Speak restarts the timer.
constexpr int kPromptMs = 4000;
// Auto-roam: the edge zone and the fastest glide, in pixels and pixels per step.
constexpr int kRoamEdge = 48;
constexpr double kRoamSpeed = 18;
// At 18 pixels every 30 ms the fastest glide covers about 600 pixels a second.
constexpr int kRoamStepMs = 30;
// A press that moves less than this is a click.
constexpr int kDragThreshold = 4;
// A moving view is drawn in full once it has rested this long.
constexpr int kSettleMs = 150;
// Decorations: the compass's centre from the top right corner and its radius; the scale bar's
// origin from the bottom left corner and its longest length.
constexpr double kCompassInset = 32, kCompassRadius = 20;
constexpr double kScaleBarLeft = 14, kScaleBarBottom = 18, kScaleBarMaxLength = 120;

// SetMapView, ZoomAt and SetGpsFix test their points with this, so a failing point does not reach
// the viewport or the vehicle through them.
bool ValidLonLat(double lon, double lat)
{
    return std::isfinite(lon) && std::isfinite(lat) && std::fabs(lon) <= 180 &&
           std::fabs(lat) <= 85;
}

// Fewer decimals as the distance grows: 850 gives "850 米", 1500 gives "1.50 公里" and 12300 gives
// "12.3 公里". From 10 to 100 km a value within 0.05 of a whole kilometre drops its decimal, so
// 12000 gives "12 公里".
QString DistanceText(double metres)
{
    if (metres < 1000)
        return QString::number(std::lround(metres)) + QString::fromUtf8(" 米");
    const double km = metres / 1000.0;
    const int decimals = km < 10 ? 2 : km < 100 && std::fabs(km - std::round(km)) > 0.05 ? 1 : 0;
    return QString::number(km, 'f', decimals) + QString::fromUtf8(" 公里");
}

// Centres the box and takes the coarser of the two scales, so that both its sides fit, with 5% to
// spare. A box of 100000 by 40000 in a view of 1000 by 500 pixels needs 100 and 80, so 105 is set.
void FitViewport(Viewport& vp, const GeoBox& box)
{
    const WorldPoint sw = WorldFromUnits({box.minLon, box.minLat});
    const WorldPoint ne = WorldFromUnits({box.maxLon, box.maxLat});
    vp.setCenter({(sw.x + ne.x) / 2, (sw.y + ne.y) / 2});
    const double mpp =
        std::max((ne.x - sw.x) / std::max(1, vp.width()), (ne.y - sw.y) / std::max(1, vp.height()));
    vp.setMetresPerPixel(mpp * 1.05);
}

// A navigation arrow pointing up, for when no vehicle bitmap was given.
QImage DefaultVehicle()
{
    QImage img(36, 36, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without this the area around the arrow would show
    // leftovers.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(18, 3);
    arrow.lineTo(31, 32);
    arrow.lineTo(18, 25);
    arrow.lineTo(5, 32);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0x1E, 0x6F, 0xE0));
    p.drawPath(arrow);
    return img;
}

} // namespace

// The order matters: settings and viewport are ready before the sheets are loaded, and the engines
// are created last. Loading the sheets therefore runs mapChanged while navigation_ is still null.
KeldaMapControl::KeldaMapControl(const QString& programFolder, const QString& sheetFolder,
                                 QWidget* parent)
    : QWidget(parent), programFolder_(programFolder), sheetFolder_(sheetFolder)
{
    // Qt no longer clears the widget before a paint event, so paintAll has to cover every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events are needed with no button held, for auto-roam and for the rubber band of a
    // distance.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    layerFile_ = QDir(programFolder_).filePath(QStringLiteral("Conf/layers.conf"));
    layers_.load(layerFile_);
    settingsFile_ = QDir(programFolder_).filePath(QStringLiteral("Conf/navigation.conf"));
    settings_ = EngineSettings::Load(settingsFile_);
    vehicleImage_ = DefaultVehicle();
    voice_.setVolume(settings_.voiceVolume);
    voice_.setSpeed(settings_.voiceSpeed);
    viewport_.setSize(std::max(1, width()), std::max(1, height()));
    // The view when no sheet is installed; otherwise the fit below replaces it.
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
    roamTimer_.setInterval(kRoamStepMs);
    connect(&roamTimer_, &QTimer::timeout, this, [this] { roamStep(); });

    if (ReloadMapSheets() > 0) {
        // The widget may not have its final size yet, so fitPending_ lets syncSize repeat this fit
        // at the first change of size.
        fitToBox(data_.bounds());
        fitPending_ = true;
    }
    createPlaceEngine();
    createNavigationEngine();
}

KeldaMapControl::~KeldaMapControl() = default;

// Qt holds back the resize event of a hidden widget until it is shown, so the size is compared
// here whenever it matters. Const, because the coordinate queries need it too; it does nothing
// when the size is unchanged.
void KeldaMapControl::syncSize() const
{
    const int w = std::max(1, width()), h = std::max(1, height());
    if (viewport_.width() == w && viewport_.height() == h)
        return;
    viewport_.setSize(w, h);
    if (fitPending_) {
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
    // The regions are built from the loaded sheets, so each load has to be followed by a new
    // build.
    regions_.build(data_);
    mapChanged();
    return count;
}

// The size is brought up to date first because the scale is worked out from it. An empty box
// leaves the view where it is.
void KeldaMapControl::fitToBox(const GeoBox& box)
{
    syncSize();
    if (box.isEmpty())
        return;
    FitViewport(viewport_, box);
    mapChanged();
}

// A number that is still unknown after the second read gives false and leaves the view in place;
// each such call costs a full reload.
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
    // Written as a negated comparison so that NaN is refused as well as zero and negative scales.
    if (!ValidLonLat(longitude, latitude) || !(metresPerPixel > 0))
        return;
    syncSize();
    viewMovedByUser();
    viewport_.setCenter(WorldFromDegrees(longitude, latitude));
    // The caller means metres on the ground at this latitude, while the viewport counts in world
    // units. With a ground scale of 0.5, 10 metres per pixel are set as 20.
    viewport_.setMetresPerPixel(metresPerPixel / GroundScaleAt(latitude));
    mapChanged();
}

// ---- View --------------------------------------------------------------------------------------

void KeldaMapControl::SetViewMode(int mode)
{
    if (mode < 1 || mode > 3)
        return;
    // Stored first because updateRotation and followVehicle both read it.
    viewMode_ = mode;
    viewport_.setPerspective(mode == 3);
    updateRotation();
    followVehicle();
    mapChanged();
}

// The map stays north up until there is a fix, since before that the course means nothing.
void KeldaMapControl::updateRotation()
{
    viewport_.setRotation(viewMode_ == 1 || !hasFix_ ? 0.0 : vehicleCourse_);
}

// The palette is part of the rendered image, so the map has to be drawn again and not just
// repainted.
void KeldaMapControl::SetDisplayMode(int mode)
{
    if (mode != 0 && mode != 1)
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

// The flag decides what x and y mean. With 1 they are longitude and latitude and become the
// centre; with 0 they are the pixel to zoom about. A scale of 2 with flag 1 turns 10 metres per
// pixel into 5. Any other flag leaves the viewport unchanged.
void KeldaMapControl::ZoomAt(double scale, double x, double y, int flag)
{
    syncSize();
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(x) || !std::isfinite(y))
        return;
    viewMovedByUser();
    if (flag == 1) {
        if (!ValidLonLat(x, y))
            return;
        viewport_.setCenter(WorldFromDegrees(x, y));
        viewport_.setMetresPerPixel(viewport_.metresPerPixel() / scale);
    } else if (flag == 0) {
        // Counts as movement, so a run of zoom steps gets its full drawing once it rests.
        viewport_.zoomAt(scale, {x, y});
        mapMoved();
        return;
    } else {
        return;
    }
    mapChanged();
}

// Choosing a tool resets the measurement even if it is the same tool again: picking 4 while
// measuring with 4 starts a new distance. Numbers outside 0..4 change nothing.
void KeldaMapControl::SetMouseTool(int tool)
{
    if (tool < 0 || tool > 4)
        return;
    // A distance ended by leaving its tool (the double-click does) keeps its
    // total on the map until the next click; a new measurement starts clean.
    const bool keepDistance =
        mouseTool_ == 4 && tool != 3 && tool != 4 && measurePoints_.size() > 1;
    // Has to come before measurePoints_ is cleared below. That clear is still needed after the
    // move, because a moved-from vector has no promised content.
    finishedDistance_ = keepDistance ? std::move(measurePoints_) : decltype(measurePoints_)();
    mouseTool_ = tool;
    measurePoints_.clear();
    roamTimer_.stop();
    setCursor(tool == 3 || tool == 4 ? Qt::CrossCursor
              : tool == 2            ? Qt::SizeAllCursor
                                     : Qt::ArrowCursor);
    update();
}

// Repaints from the existing map image; RedrawMap marks the image itself as out of date.
void KeldaMapControl::RefreshOverlays()
{
    update();
}

void KeldaMapControl::RedrawMap()
{
    mapChanged();
}

// For a change to be rendered as a view at rest. It also cancels a waiting settle, as the view no
// longer counts as moving.
void KeldaMapControl::mapChanged()
{
    // Null while the constructor loads the sheets.
    if (navigation_)
        navigation_->OnMapChanged();
    moving_ = false;
    settleTimer_.stop();
    mapDirty_ = true;
    update();
}

// For one step of a continuing movement. Each call restarts the timer, so settle runs only after
// the last step.
void KeldaMapControl::mapMoved()
{
    moving_ = true;
    settleTimer_.start();
    mapDirty_ = true;
    update();
}

// Ends a movement: switches the ground tiles off and has the map rendered once more. If the view
// was neither moving nor drawn from tiles, it returns without a needless rendering.
void KeldaMapControl::settle()
{
    if (!moving_ && !renderer_.groundTiles())
        return;
    renderer_.setGroundTiles(false);
    mapChanged();
}

// ---- Coordinates and regions ------------------------------------------------------------------

double KeldaMapControl::ScreenToLongitude(int x, int y) const
{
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

// A number outside 1..32 leaves the region used for the city queries as it was, but the place
// engine receives it all the same.
void KeldaMapControl::SetSearchRegion(int region)
{
    if (region >= 1 && region <= 32)
        searchRegion_ = region;
    places_->SetSearchRegion(region);
}

// Looks up the city at the map's centre within the chosen search region, so the answer changes as
// the map moves.
int KeldaMapControl::GetCurrentCityIndex() const
{
    return regions_.cityIndexAt(searchRegion_, GetMapCenterLongitude(), GetMapCenterLatitude());
}

int KeldaMapControl::GetCityCount() const
{
    return int(regions_.citiesOf(searchRegion_).size());
}

// Indexes the same list that GetCityCount counts, so both depend on the current search region.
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

// visible is written in every case; an unknown layer gives 0 and an empty name.
QString KeldaMapControl::GetLayerInfo(int group, int layer, int& visible) const
{
    const Layer* l = layers_.layer(group, layer);
    visible = l && l->visible ? 1 : 0;
    return l ? l->name : QString();
}

// Does not redraw, so several layers can be switched before one RefreshLayers or CommitLayerGroup
// shows the result.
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
    // An unreadable file gives a null image; that or a side over 256 pixels returns false and
    // keeps the vehicle's present picture.
    QImage img(path);
    if (img.isNull() || img.width() > 256 || img.height() > 256)
        return false;
    if (!img.hasAlphaChannel()) {
        // Bitmaps have no alpha: the colour of the corner is the background.
        const QRgb background = img.pixel(0, 0);
        // The loop below treats each pixel as one 32-bit QRgb, which holds only after this
        // conversion. Alpha is masked out of the comparison, so only the colour counts.
        img = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (background & 0xFFFFFF))
                    line[x] = 0;
        }
    }
    vehicleImage_ = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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

// Both engines see every valid fix, even while a simulation moves the vehicle. Navigation gets it
// before it is asked who owns the vehicle, so the answer takes this fix into account.
void KeldaMapControl::SetGpsFix(double longitude, double latitude, double altitude, double course,
                                double speed, int year, int month, int day, int hour, int minute,
                                int second, int sourceKind, int follow, int record)
{
    if (!ValidLonLat(longitude, latitude))
        return;
    places_->OnGpsFix(longitude, latitude, altitude, course, speed, year, month, day, hour, minute,
                      second, sourceKind, follow, record);
    navigation_->OnGpsFix(longitude, latitude, course, speed);
    receiverFix_ = {longitude, latitude, course, speed};
    if (!navigation_->SimulationOwnsVehicle())
        moveVehicle(longitude, latitude, course, speed);
}

void KeldaMapControl::moveVehicle(double longitude, double latitude, double course, double speed)
{
    vehicleLon_ = longitude;
    vehicleLat_ = latitude;
    // Brings the course into 0 up to 360: -90 becomes 270 and 725 becomes 5. The second fmod is
    // needed because the first keeps the sign. A course that is not finite leaves the last one in
    // force.
    if (std::isfinite(course))
        vehicleCourse_ = std::fmod(std::fmod(course, 360.0) + 360.0, 360.0);
    vehicleSpeed_ = std::isfinite(speed) ? speed : 0;
    hasFix_ = true;
    // In the other modes the map turns with the course, so the image is out of date even if the
    // vehicle stands still.
    if (viewMode_ != 1) {
        updateRotation();
        mapDirty_ = true;
    }
    followVehicle();
    update();
}

// With north up and no guidance running, the view stays where the user left it. In the turning
// modes or under guidance each fix centres the map on the vehicle again.
void KeldaMapControl::followVehicle()
{
    if (!hasFix_ || (viewMode_ == 1 && !navigating()))
        return;
    syncSize();
    viewMovedByUser();
    viewport_.setCenter(WorldFromDegrees(vehicleLon_, vehicleLat_));
    // The ground from tiles while the view follows the vehicle, in full once it rests.
    renderer_.setGroundTiles(true);
    settleTimer_.start();
    mapDirty_ = true;
}

// Empty text is ignored, so it does not clear a prompt that is still showing.
void KeldaMapControl::Speak(const QString& text, int flag)
{
    if (text.isEmpty())
        return;
    prompt_ = text;
    promptTimer_.start(kPromptMs);
    // Muting silences the voice only; the text still appears on the map.
    if (!settings_.voiceMuted)
        voice_.speak(text, flag == 1);
    update();
}

// The volume is read back from voice_ when stored, so the file holds the value in force.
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

// Gathers the live values from the voice and the navigation engine before writing. Until that
// engine exists its settings keep the values loaded from the file, so they are not lost.
void KeldaMapControl::storeSettings()
{
    settings_.voiceVolume = voice_.volume();
    settings_.voiceSpeed = voice_.speed();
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
    // Kept as longitude and latitude so that the label stays on its place when the map moves,
    // turns or zooms.
    const WorldPoint w = viewport_.screenToWorld({double(x), double(y)});
    labels_.push_back({LongitudeOfWorld(w), LatitudeOfWorld(w), text, size});
    update();
    return true;
}

// ---- Mouse ------------------------------------------------------------------------------------

void KeldaMapControl::mousePressEvent(QMouseEvent* event)
{
    syncSize();
    if (event->button() != Qt::LeftButton) {
        // An ignored event goes on to the parent widget, which can then use the other buttons.
        event->ignore();
        return;
    }
    pressed_ = true;
    dragged_ = false;
    pressPos_ = lastPos_ = event->position().toPoint();
    // This press is the click that ends the display of a finished distance.
    if (!finishedDistance_.empty()) {
        finishedDistance_.clear();
        update();
    }
}

void KeldaMapControl::mouseMoveEvent(QMouseEvent* event)
{
    syncSize();
    const QPoint pos = event->position().toPoint();
    // Only the centre and auto-roam tools drag the map; with the measuring tools dragged_ stays
    // false, so a release after any movement still sets a point.
    if (pressed_ && (mouseTool_ == 1 || mouseTool_ == 2)) {
        // Measured from where the press began: 2 pixels across and 2 down add up to 4 and start a
        // drag. It then stays a drag until the next press, even if the pointer returns.
        if (!dragged_ && (pos - pressPos_).manhattanLength() >= kDragThreshold)
            dragged_ = true;
        if (dragged_) {
            viewMovedByUser();
            const QPoint delta = pos - lastPos_;
            // The view moves against the pointer so that the ground keeps up with it: 10 pixels to
            // the right pan the view 10 to the left.
            viewport_.panBy(-delta.x(), -delta.y());
            mapMoved();
        }
    }
    lastPos_ = pos;
    if (mouseTool_ == 2 && !pressed_) {
        // Glide towards the edge the pointer is near, faster the nearer it is.
        auto push = [](int distance) {
            return distance < kRoamEdge ? kRoamSpeed * (kRoamEdge - distance) / kRoamEdge : 0.0;
        };
        // Opposite edges subtract, which gives the direction. A pointer 12 pixels from the right
        // edge of a wide widget gives 18 * 36 / 48 = 13.5 pixels a step to the right; 12 from the
        // left gives -13.5.
        roamVelocity_ = QPointF(push(width() - pos.x()) - push(pos.x()),
                                push(height() - pos.y()) - push(pos.y()));
        // The timer is started only if it is idle, since restarting it with every mouse move would
        // keep putting off the next step.
        if (roamVelocity_.isNull())
            roamTimer_.stop();
        else if (!roamTimer_.isActive())
            roamTimer_.start();
    }
    if (mouseTool_ == 4 && !measurePoints_.empty())
        update(); // the rubber band follows the pointer
    event->accept();
}

void KeldaMapControl::mouseReleaseEvent(QMouseEvent* event)
{
    syncSize();
    // In a double click Qt sends the double-click event in place of the second press, so pressed_
    // is still false at the second release and no extra point is set.
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    pressed_ = false;
    if (dragged_) {
        // The end of a drag has the map rendered at once instead of waiting for the timer, and
        // does not count as a click.
        settle();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const WorldPoint w = viewport_.screenToWorld({double(pos.x()), double(pos.y())});
    const double lon = LongitudeOfWorld(w), lat = LatitudeOfWorld(w);
    switch (mouseTool_) {
    case 1:
        viewMovedByUser();
        viewport_.setCenter(w);
        mapChanged();
        break;
    case 3:
        // Replaces the earlier point, as the coordinate tool shows one place at a time.
        measurePoints_.assign(1, {lon, lat});
        update();
        break;
    case 4:
        measurePoints_.emplace_back(lon, lat);
        update();
        break;
    default:
        break;
    }
}

void KeldaMapControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The map view decides what a double click does.
    event->ignore();
}

// No move events arrive once the pointer is outside, so without this the map would glide on at the
// last speed.
void KeldaMapControl::leaveEvent(QEvent* event)
{
    roamTimer_.stop();
    QWidget::leaveEvent(event);
}

// Runs on the timer, so the map keeps gliding while the pointer rests near an edge and sends no
// events.
void KeldaMapControl::roamStep()
{
    if (mouseTool_ != 2 || roamVelocity_.isNull()) {
        roamTimer_.stop();
        return;
    }
    viewMovedByUser();
    viewport_.panBy(roamVelocity_.x(), roamVelocity_.y());
    mapChanged();
}

// The points of the measurement in progress come first; the finished distance shows only while
// there are none.
const std::vector<std::pair<double, double>>& KeldaMapControl::shownMeasurement() const
{
    return measurePoints_.empty() ? finishedDistance_ : measurePoints_;
}

QString KeldaMapControl::MeasurementText() const
{
    const auto& points = shownMeasurement();
    if (points.empty())
        return {};
    // The coordinate tool never meets a finished distance here, because SetMouseTool drops it on
    // entering that tool.
    if (mouseTool_ == 3) {
        const auto& [lon, lat] = points.front();
        return QString::fromUtf8("经度: %1°  纬度: %2°").arg(lon, 0, 'f', 6).arg(lat, 0, 'f', 6);
    }
    // Adds up the legs between neighbouring points, so a single point gives "总长: 0 米".
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        total += DistanceMetres(points[i - 1].first, points[i - 1].second, points[i].first,
                                points[i].second);
    return QString::fromUtf8("总长: ") + DistanceText(total);
}

// ---- Painting ---------------------------------------------------------------------------------

void KeldaMapControl::resizeEvent(QResizeEvent* event)
{
    syncSize();
    mapChanged();
    QWidget::resizeEvent(event);
}

// The compass and scale bar areas are in widget pixels, while the image starts at origin.
// Subtracting it gives image pixels: with an origin of (-50, -50), x = 10 becomes 60.
void KeldaMapControl::renderMap(QImage& image, const Viewport& viewport, const QPoint& origin)
{
    std::vector<QRectF> keepClear = decorationAreas();
    for (QRectF& r : keepClear)
        r.translate(-origin);
    renderer_.setKeepClear(std::move(keepClear));
    renderer_.render(image, viewport, data_, layers_, displayMode_ == 1 ? night_ : day_,
                     &lastStats_);
}

void KeldaMapControl::renderMapIfNeeded()
{
    if (!mapDirty_)
        return;
    // Cleared before the work, so a change flagged during the rendering is kept for the next
    // paint.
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

// Settles first so that the picture is not taken in the middle of a movement, then uses the same
// painting as the screen, overlays included.
QImage KeldaMapControl::renderImage()
{
    syncSize();
    settle();
    QImage image(viewport_.width(), viewport_.height(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paintAll(painter);
    return image;
}

// The order is the stacking: what the engines paint lies on the map, labels, measurement and
// vehicle follow, and the prompt comes last, above everything. The size must be synced before the
// map is rendered, or the image would have the old dimensions.
void KeldaMapControl::paintAll(QPainter& p)
{
    syncSize();
    renderMapIfNeeded();
    frames_.paint(p, viewport_, (displayMode_ == 1 ? night_ : day_).background);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (data_.sheets().empty())
        drawNoMapNotice(p);
    places_->Paint(p, viewport_, displayMode_ == 1);
    navigation_->Paint(p, viewport_, displayMode_ == 1);
    drawLabels(p);
    drawMeasurement(p);
    if (showVehicle_ && hasFix_ && !places_->HidesVehicle())
        drawVehicle(p);
    drawScaleBar(p);
    drawNotices(p);
    drawNorthArrow(p);
    drawPrompt(p);
}

// Returns false only in perspective, for a point outside the ground range that view can project. A
// flat view gives a position even off the screen, and the painter clips it.
bool KeldaMapControl::screenOf(double lon, double lat, QPointF& out) const
{
    const GroundPoint g = viewport_.worldToGround(WorldFromDegrees(lon, lat));
    const GroundRect clip = viewport_.groundClip();
    if (viewport_.perspective() && (g.v < clip.minV || g.v > clip.maxV))
        return false;
    const ScreenPoint s = viewport_.groundToScreen(g);
    out = QPointF(s.x, s.y);
    return true;
}

void KeldaMapControl::drawVehicle(QPainter& p)
{
    QPointF at;
    if (!screenOf(vehicleLon_, vehicleLat_, at))
        return;
    // The bitmap points up (north); turn it by the course as the map shows it.
    const double turn = vehicleCourse_ - viewport_.rotation();
    p.save();
    p.translate(at);
    if (viewport_.perspective())
        p.scale(1.0, 0.6); // lying on the tilted ground
    // Follows the scale so that the picture is turned first and then flattened, which keeps the
    // flattening along the screen's vertical whatever the course.
    p.rotate(turn);
    p.drawImage(QPointF(-vehicleImage_.width() / 2.0, -vehicleImage_.height() / 2.0),
                vehicleImage_);
    p.restore();
}

void KeldaMapControl::drawLabels(QPainter& p)
{
    const MapStyle& style = displayMode_ == 1 ? night_ : day_;
    for (const MapLabel& label : labels_) {
        QPointF at;
        if (!screenOf(label.lon, label.lat, at))
            continue;
        QFont font = p.font();
        font.setPixelSize(label.size == 2 ? 16 : 13);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        const QRectF textRect(0, 0, metrics.horizontalAdvance(label.text) + 10,
                              metrics.height() + 4);
        // Centres the box over the point, its lower edge 4 pixels above it.
        const QRectF box =
            textRect.translated(at.x() - textRect.width() / 2, at.y() - textRect.height() - 4);
        p.setPen(QPen(style.text, 1));
        p.setBrush(style.night ? QColor(20, 26, 34, 220) : QColor(255, 255, 255, 230));
        p.drawRoundedRect(box, 4, 4);
        p.drawText(box, Qt::AlignCenter, label.text);
    }
}

void KeldaMapControl::drawMeasurement(QPainter& p)
{
    // No current points means that only a finished distance can be shown, whichever tool is active
    // now.
    const bool finished = measurePoints_.empty();
    if (finished ? finishedDistance_.empty() : mouseTool_ != 3 && mouseTool_ != 4)
        return;
    const bool distance = finished || mouseTool_ == 4;
    const MapStyle& style = displayMode_ == 1 ? night_ : day_;
    std::vector<QPointF> screen;
    // Points that cannot be projected are left out of the drawing, but MeasurementText still
    // counts them in the total.
    for (const auto& [lon, lat] : shownMeasurement()) {
        QPointF at;
        if (screenOf(lon, lat, at))
            screen.push_back(at);
    }
    if (screen.empty())
        return;
    p.setPen(QPen(style.measure, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (distance) {
        for (std::size_t i = 1; i < screen.size(); ++i)
            p.drawLine(screen[i - 1], screen[i]);
        // Joins the last point to the pointer, but only while measuring and with the pointer over
        // the widget.
        if (!finished && underMouse())
            p.drawLine(screen.back(), mapFromGlobal(QCursor::pos()));
        p.setBrush(style.textHalo);
        for (const QPointF& q : screen)
            p.drawEllipse(q, 4, 4);
    } else {
        const QPointF c = screen.front();
        p.drawLine(c + QPointF(-10, 0), c + QPointF(10, 0));
        p.drawLine(c + QPointF(0, -10), c + QPointF(0, 10));
    }
    const QString text = MeasurementText();
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QRectF box(screen.back() + QPointF(10, -28),
                     QSizeF(metrics.horizontalAdvance(text) + 12, metrics.height() + 6));
    p.setBrush(style.night ? QColor(20, 26, 34, 230) : QColor(255, 255, 255, 235));
    p.setPen(QPen(style.measure, 1));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(style.measureText);
    p.drawText(box, Qt::AlignCenter, text);
}

// renderMap hands these areas to the renderer, so they have to change together with the drawing of
// the compass and the scale bar.
std::vector<QRectF> KeldaMapControl::decorationAreas() const
{
    return {northArrowArea(), scaleBarArea()};
}

QRectF KeldaMapControl::scaleBarArea() const
{
    // The bar with its ticks and the text above it, at the longest length.
    return {kScaleBarLeft - 4, height() - kScaleBarBottom - 24, kScaleBarMaxLength + 8, 28};
}

QRectF KeldaMapControl::northArrowArea() const
{
    return {width() - kCompassInset - kCompassRadius, kCompassInset - kCompassRadius,
            2 * kCompassRadius, 2 * kCompassRadius};
}

void KeldaMapControl::drawScaleBar(QPainter& p)
{
    const MapStyle& style = displayMode_ == 1 ? night_ : day_;
    const double mpp = viewport_.groundMetresPerPixel();
    // The longest 1, 2 or 5 times a power of ten that fits.
    double length = 1;
    // Lengths are tried in rising order, so the last that fits is the longest. At 30 metres per
    // pixel 2000 takes 67 pixels and fits, while 5000 would take 167; the bar reads "2.00 公里".
    for (double decade = 1; decade < 1e8; decade *= 10)
        for (double step : {1.0, 2.0, 5.0})
            if (step * decade / mpp <= kScaleBarMaxLength)
                length = step * decade;
    const double pixels = length / mpp;
    const QPointF origin(kScaleBarLeft, height() - kScaleBarBottom);
    // A wider line in the halo colour goes underneath, to set the bar off from the ground.
    p.setPen(QPen(style.textHalo, 5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(origin, origin + QPointF(pixels, 0));
    p.setPen(QPen(style.text, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(origin, origin + QPointF(pixels, 0));
    p.drawLine(origin + QPointF(0, -5), origin + QPointF(0, 1));
    p.drawLine(origin + QPointF(pixels, -5), origin + QPointF(pixels, 1));
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    const QString text = DistanceText(length);
    const QPointF textAt = origin + QPointF(4, -7);
    // The text becomes a path so that its outline can be drawn in the halo colour before the
    // letters are filled.
    QPainterPath path;
    path.addText(textAt, font, text);
    p.setPen(QPen(style.textHalo, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(style.text);
    p.drawPath(path);
}

void KeldaMapControl::drawNotices(QPainter& p)
{
    const QStringList notices = kelda::MapNotices(data_, viewport_);
    const MapStyle& style = displayMode_ == 1 ? night_ : day_;
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    int bottom = height() - 8;
    // Stacks from the bottom up in reverse, so the notices read in their own order from top to
    // bottom. Steps of 22 pixels leave 4 between boxes 18 high.
    for (auto it = notices.rbegin(); it != notices.rend(); ++it, bottom -= 22) {
        const QRect box(width() - 260, bottom - 18, 250, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(style.night ? QColor(20, 26, 34, 200) : QColor(255, 255, 255, 200));
        p.drawRoundedRect(box, 4, 4);
        p.setPen(style.text);
        p.drawText(box, Qt::AlignCenter, *it);
    }
}

void KeldaMapControl::drawNorthArrow(QPainter& p)
{
    const MapStyle& style = displayMode_ == 1 ? night_ : day_;
    const QPointF centre = northArrowArea().center();
    p.save();
    p.translate(centre);
    p.setPen(QPen(style.night ? QColor(80, 90, 104) : QColor(190, 190, 190), 1));
    p.setBrush(style.night ? QColor(20, 26, 34, 210) : QColor(255, 255, 255, 220));
    p.drawEllipse(QPointF(0, 0), kCompassRadius, kCompassRadius);
    // Turns against the map so that the red half keeps pointing north: with the map turned by 90,
    // east is up and the needle points left.
    p.rotate(-viewport_.rotation());
    QPolygonF north({QPointF(0, -16), QPointF(6, 0), QPointF(-6, 0)});
    QPolygonF south({QPointF(0, 16), QPointF(6, 0), QPointF(-6, 0)});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD6, 0x3A, 0x32));
    p.drawPolygon(north);
    p.setBrush(style.night ? QColor(150, 160, 170) : QColor(120, 120, 120));
    p.drawPolygon(south);
    p.restore();
}

void KeldaMapControl::drawPrompt(QPainter& p)
{
    if (prompt_.isEmpty())
        return;
    const MapStyle& style = displayMode_ == 1 ? night_ : day_;
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // Short text gets 36 pixels of padding, and the 24 allowed for below never cut it. In a widget
    // 400 wide, a text of 500 gets a box of 380 and is shortened with an ellipsis to fit 356.
    const double w = std::min(width() - 20.0, metrics.horizontalAdvance(prompt_) + 36);
    const QRectF box((width() - w) / 2, 14, w, metrics.height() + 16);
    p.setPen(Qt::NoPen);
    p.setBrush(style.night ? QColor(10, 14, 20, 215) : QColor(30, 40, 52, 210));
    p.drawRoundedRect(box, 8, 8);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, metrics.elidedText(prompt_, Qt::ElideRight, w - 24));
}

// paintAll draws this before the engines paint, so their marks and routes lie over it.
void KeldaMapControl::drawNoMapNotice(QPainter& p)
{
    const MapStyle& style = displayMode_ == 1 ? night_ : day_;
    QFont font = p.font();
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(style.text);
    p.drawText(rect(), Qt::AlignCenter, QString::fromUtf8("未安装地图"));
}
