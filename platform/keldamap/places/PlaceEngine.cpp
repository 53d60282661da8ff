#include "keldamap/places/PlaceEngine.h"

#include "keldamap/MapData.h"
#include "keldamap/RegionIndex.h"
#include "keldamap/Viewport.h"
#include "keldamap/places/OverlayPainter.h"
#include "keldamap/sheet/GeoMath.h"

#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelda {
namespace {

constexpr int kReplayFrameMs = 100;
constexpr int kQuietCheckMs = 5000;
// The receiver reports China time (UTC+8).
constexpr int kReceiverOffsetSeconds = 8 * 3600;

const QColor kMarkColor(0xE5, 0x39, 0x35);
const QColor kBookMarkColor(0x1E, 0x6F, 0xE0);
const QColor kStartColor(0x2E, 0x9E, 0x44);
const QColor kEndColor(0xD3, 0x2F, 0x2F);

// The address-book type that fits a place category, 0 where none does.
int AddressBookTypeOf(int major, int sub)
{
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

qint64 ReceiverTimeToUtcMs(int year, int month, int day, int hour, int minute, int second)
{
    if (year >= 0 && year < 100)
        year += 2000;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return kNoTime;
    return QDateTime(date, time, Qt::OffsetFromUTC, kReceiverOffsetSeconds).toMSecsSinceEpoch();
}

} // namespace

PlaceEngine::PlaceEngine(const MapData& data, const RegionIndex& regions,
                         const QString& programFolder, PlaceEngineHost host)
    : data_(data), regions_(regions), host_(std::move(host)),
      book_(QDir(programFolder).filePath(QStringLiteral("Conf/addressbook.db"))),
      tracks_(QDir(programFolder).filePath(QStringLiteral("tracks"))), recorder_(tracks_)
{
    clock_.start();
    replayTimer_.setInterval(kReplayFrameMs);
    QObject::connect(&replayTimer_, &QTimer::timeout, &replayTimer_, [this] { replayTick(); });
    quietTimer_.setInterval(kQuietCheckMs);
    QObject::connect(&quietTimer_, &QTimer::timeout, &quietTimer_,
                     [this] { CheckReceiverQuiet(clock_.elapsed()); });
}

PlaceEngine::~PlaceEngine()
{
    recorder_.end();
}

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
        index_ = PlaceIndex::Build(data_, regions_);
        indexGeneration_ = data_.generation();
    }
    return *index_;
}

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
    if (region >= 1 && region <= 32)
        region_ = region;
}

void PlaceEngine::SetSearchCategory(int major, int sub)
{
    if (major == kEveryPlaceMajor) {
        major_ = -1;
        sub_ = 0;
    } else if (major >= 0 && major <= kMaxPlaceMajor && sub >= 0 && sub <= 255) {
        major_ = major;
        sub_ = sub;
    }
}

int PlaceEngine::search(
    SearchKind kind, int city,
    const std::function<std::vector<std::uint32_t>(const PlaceIndex&, const PlaceFilter&)>& run)
{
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
    case 0:
        mark_.reset();
        repaint();
        return true;
    case 1:
        if (host_.centreOn)
            host_.centreOn(lon, lat, 0);
        return true;
    case 5:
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
    if (mode == 0)
        return show(0, 0, {}, 0);
    if (!hit)
        return false;
    const PlaceIndex::Entry& e = hit->index->entry(hit->place);
    return show(UnitsToDegrees(e.position.lon), UnitsToDegrees(e.position.lat),
                hit->index->name(hit->place), mode);
}

bool PlaceEngine::saveResult(std::optional<PlaceSearches::Hit> hit)
{
    if (!hit)
        return false;
    const PlaceIndex::Entry& e = hit->index->entry(hit->place);
    AddressBookEntry entry;
    entry.name = hit->index->name(hit->place);
    entry.phone = hit->index->phone(hit->place);
    entry.address = hit->index->address(hit->place);
    entry.type = AddressBookTypeOf(e.major, e.sub);
    entry.longitude = UnitsToDegrees(e.position.lon);
    entry.latitude = UnitsToDegrees(e.position.lat);
    const bool added = book_.add(entry);
    if (added && marksVisible_)
        repaint();
    return added;
}

bool PlaceEngine::routeResult(std::optional<PlaceSearches::Hit> hit, const RoutePoint& set)
{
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
    return saveResult(searches_.resolve({SearchKind::Category}, index));
}

bool PlaceEngine::SaveInitialsResultToAddressBook(int index)
{
    return saveResult(searches_.resolve({SearchKind::Initials}, index));
}

bool PlaceEngine::SaveKeywordResultToAddressBook(int index)
{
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

// ---- Address book -----------------------------------------------------------------------------

bool PlaceEngine::AddAddressBookEntry(double x, double y, int pointKind, int type,
                                      const QString& phone, const QString& address,
                                      const QString& name, const QString& note)
{
    AddressBookEntry entry{name, phone, address, note, type, x, y};
    if (pointKind == 1) {
        if (!host_.screenToLonLat || !host_.screenToLonLat(x, y, entry.longitude, entry.latitude))
            return false;
    } else if (pointKind != 0) {
        return false;
    }
    const bool added = book_.add(entry);
    if (added && marksVisible_)
        repaint();
    return added;
}

int PlaceEngine::GetAddressBookCount() const
{
    return book_.count();
}

QString PlaceEngine::GetAddressBookName(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->name : QString();
}

QString PlaceEngine::GetAddressBookPhone(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->phone : QString();
}

QString PlaceEngine::GetAddressBookAddress(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->address : QString();
}

QString PlaceEngine::GetAddressBookNote(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->note : QString();
}

int PlaceEngine::GetAddressBookType(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->type : -1;
}

double PlaceEngine::GetAddressBookLongitude(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->longitude : 0.0;
}

double PlaceEngine::GetAddressBookLatitude(int index) const
{
    const AddressBookEntry* e = book_.entry(index);
    return e ? e->latitude : 0.0;
}

bool PlaceEngine::setBookText(int index, AddressBookStore::Text field, const QString& value)
{
    const bool changed = book_.setText(index, field, value);
    if (changed && field == AddressBookStore::Text::Name && marksVisible_)
        repaint();
    return changed;
}

bool PlaceEngine::SetAddressBookName(int index, const QString& name)
{
    return setBookText(index, AddressBookStore::Text::Name, name);
}

bool PlaceEngine::SetAddressBookPhone(int index, const QString& phone)
{
    return setBookText(index, AddressBookStore::Text::Phone, phone);
}

bool PlaceEngine::SetAddressBookAddress(int index, const QString& address)
{
    return setBookText(index, AddressBookStore::Text::Address, address);
}

bool PlaceEngine::SetAddressBookNote(int index, const QString& note)
{
    return setBookText(index, AddressBookStore::Text::Note, note);
}

bool PlaceEngine::SetAddressBookType(int index, int type)
{
    return book_.setType(index, type);
}

bool PlaceEngine::DeleteAddressBookEntry(int index)
{
    const bool removed = book_.remove(index);
    if (removed && marksVisible_)
        repaint();
    return removed;
}

void PlaceEngine::ClearAddressBook()
{
    if (book_.clear() && marksVisible_)
        repaint();
}

bool PlaceEngine::ShowAddressBookEntry(int index, int mode, int)
{
    if (mode == 0)
        return show(0, 0, {}, 0);
    const AddressBookEntry* e = book_.entry(index);
    return e && show(e->longitude, e->latitude, e->name, mode);
}

void PlaceEngine::SetAddressBookMarksVisible(int on)
{
    marksVisible_ = on != 0;
    repaint();
}

void PlaceEngine::ReleaseAddressBook() {}

// ---- Tracks -----------------------------------------------------------------------------------

bool PlaceEngine::GetShowTrack() const
{
    return tracks_.switches().show;
}

void PlaceEngine::SetShowTrack(bool on)
{
    TrackSwitches s = tracks_.switches();
    s.show = on;
    tracks_.setSwitches(s);
    repaint();
}

bool PlaceEngine::GetCorrectTrack() const
{
    return tracks_.switches().correct;
}

void PlaceEngine::SetCorrectTrack(bool on)
{
    TrackSwitches s = tracks_.switches();
    s.correct = on;
    tracks_.setSwitches(s);
}

bool PlaceEngine::GetRecordTrack() const
{
    return tracks_.switches().record;
}

void PlaceEngine::SetRecordTrack(bool on)
{
    TrackSwitches s = tracks_.switches();
    s.record = on;
    tracks_.setSwitches(s);
    if (!on) {
        recorder_.end();
        quietTimer_.stop();
        repaint();
    }
}

int PlaceEngine::GetTrackCount() const
{
    return tracks_.count();
}

QString PlaceEngine::GetTrackName(int track) const
{
    const Track* t = tracks_.track(track);
    return t ? t->name : QString();
}

void PlaceEngine::SetTrackName(int track, const QString& name)
{
    tracks_.setName(track, name);
}

std::uint32_t PlaceEngine::GetTrackColor(int track) const
{
    const Track* t = tracks_.track(track);
    return t ? t->color : 0;
}

void PlaceEngine::SetTrackColor(int track, int red, int green, int blue)
{
    auto component = [](int c) { return c >= 0 && c <= 255; };
    if (!component(red) || !component(green) || !component(blue))
        return;
    if (tracks_.setColor(track, std::uint32_t(red) << 16 | std::uint32_t(green) << 8 |
                                    std::uint32_t(blue)))
        repaint();
}

bool PlaceEngine::DeleteTrack(int track)
{
    if (!tracks_.remove(track))
        return false;
    if (overview_ == track)
        overview_ = -1;
    else if (overview_ > track)
        --overview_;
    repaint();
    return true;
}

void PlaceEngine::ClearTracks()
{
    tracks_.clear();
    overview_ = -1;
    repaint();
}

void PlaceEngine::PrepareOverview()
{
    replay_.control(3, 0);
    replayTimer_.stop();
    preparingOverview_ = true;
    repaint();
}

void PlaceEngine::SetTrackOverview(int track, int show, int fit)
{
    if (show == 0) {
        overview_ = -1;
        preparingOverview_ = false;
        repaint();
        return;
    }
    const Track* t = tracks_.track(track);
    if (!t)
        return;
    overview_ = track;
    if (fit == 1 && host_.fitView) {
        double west = 180, south = 90, east = -180, north = -90;
        for (const TrackSegment& segment : t->segments)
            for (const TrackPoint& p : segment) {
                west = std::min(west, p.longitude);
                east = std::max(east, p.longitude);
                south = std::min(south, p.latitude);
                north = std::max(north, p.latitude);
            }
        host_.fitView(west, south, east, north);
    }
    repaint();
}

bool PlaceEngine::StartTrackReplay(int track, int follow, int speed)
{
    const Track* t = tracks_.track(track);
    if (!t || !replay_.start(t->segments, speed))
        return false;
    overview_ = -1;
    preparingOverview_ = false;
    followReplay_ = follow == 1;
    double lon, lat, course;
    if (followReplay_ && host_.centreOn && replay_.vehicle(lon, lat, course))
        host_.centreOn(lon, lat, kReplayMetresPerPixel);
    replayClock_.start();
    if (replay_.animating())
        replayTimer_.start();
    repaint();
    return true;
}

bool PlaceEngine::ControlTrackReplay(int action, int arg)
{
    if (!replay_.control(action, arg))
        return false;
    if (replay_.animating()) {
        replayClock_.start();
        replayTimer_.start();
    } else {
        replayTimer_.stop();
    }
    repaint();
    return true;
}

int PlaceEngine::GetTrackReplayState() const
{
    return replay_.state();
}

void PlaceEngine::replayTick()
{
    AdvanceReplay(replayClock_.restart());
}

void PlaceEngine::AdvanceReplay(qint64 ms)
{
    replay_.advance(ms);
    double lon, lat, course;
    if (followReplay_ && host_.centreOn && replay_.state() == TrackReplay::Running &&
        replay_.vehicle(lon, lat, course))
        host_.centreOn(lon, lat, 0);
    if (!replay_.animating())
        replayTimer_.stop();
    repaint();
}

bool PlaceEngine::HidesVehicle() const
{
    return overview_ >= 0 || preparingOverview_ || replay_.state() != TrackReplay::None;
}

// ---- Fixes ------------------------------------------------------------------------------------

void PlaceEngine::OnGpsFix(double longitude, double latitude, double, double, double, int year,
                           int month, int day, int hour, int minute, int second, int, int,
                           int record)
{
    if (record != 1 || !GetRecordTrack() || !ValidLonLat(longitude, latitude))
        return;
    TrackPoint point{longitude, latitude,
                     ReceiverTimeToUtcMs(year, month, day, hour, minute, second)};
    if (GetCorrectTrack()) {
        if (!snapper_.built() || snapper_.generation() != data_.generation())
            snapper_.build(data_);
        snapper_.snap(point.longitude, point.latitude);
    }
    recorder_.addFix(point, clock_.elapsed());
    if (!quietTimer_.isActive())
        quietTimer_.start();
    if (GetShowTrack())
        repaint();
}

void PlaceEngine::CheckReceiverQuiet(qint64 nowMs)
{
    recorder_.endIfQuiet(nowMs);
    if (!recorder_.active()) {
        quietTimer_.stop();
        repaint();
    }
}

// ---- Drawing ----------------------------------------------------------------------------------

void PlaceEngine::Paint(QPainter& p, const Viewport& vp, bool night) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (GetShowTrack()) {
        for (int i = 0; i < tracks_.count(); ++i) {
            const Track& t = *tracks_.track(i);
            if (i != overview_)
                overlay::DrawTrack(p, vp, t.segments.data(), t.segments.size(), QColor(t.color), 3);
        }
        if (recorder_.active())
            overlay::DrawTrack(p, vp, &recorder_.points(), 1, QColor(tracks_.nextColor()), 3);
    }
    if (const Track* t = tracks_.track(overview_)) {
        overlay::DrawTrack(p, vp, t->segments.data(), t->segments.size(), QColor(t->color), 5);
        QPointF at;
        const TrackPoint& first = t->segments.front().front();
        const TrackPoint& last = t->segments.back().back();
        if (overlay::ScreenOf(vp, first.longitude, first.latitude, at))
            overlay::DrawDot(p, at, kStartColor);
        if (overlay::ScreenOf(vp, last.longitude, last.latitude, at))
            overlay::DrawDot(p, at, kEndColor);
    }
    if (marksVisible_)
        for (int i = 0; i < book_.count(); ++i) {
            const AddressBookEntry& e = *book_.entry(i);
            QPointF at;
            if (ValidLonLat(e.longitude, e.latitude) &&
                overlay::ScreenOf(vp, e.longitude, e.latitude, at))
                overlay::DrawPin(p, at, kBookMarkColor, e.name, night);
        }
    QPointF at;
    if (mark_ && overlay::ScreenOf(vp, mark_->lon, mark_->lat, at))
        overlay::DrawPin(p, at, kMarkColor, mark_->name, night);
    double lon, lat, course;
    if (replay_.vehicle(lon, lat, course) && overlay::ScreenOf(vp, lon, lat, at))
        overlay::DrawVehicle(p, vp, at, course - vp.rotation(), replay_.opacity());
    p.restore();
}

} // namespace kelda
