// The control's place search and address book operations: the place part does the work; the
// control gives it the view and the route points it needs.

#include "keldamap/control/KeldaMapControl.h"
#include "keldamap/places/PlaceEngine.h"

#include <cmath>

using namespace kelda;

// A scale of zero or less means "keep the current one". SetMapView expects ground metres per
// pixel, while the viewport's own scale has to be multiplied by the ground factor at the target
// latitude first. With a viewport scale of 10 and a factor of 0.8, 8 is passed on; passing 10
// would change the zoom on every centring.
void KeldaMapControl::centreView(double lon, double lat, double metresPerPixel)
{
    // Keep the map's scale unless one is asked for.
    SetMapView(lon, lat,
               metresPerPixel > 0 ? metresPerPixel
                                  : viewport_.metresPerPixel() * GroundScaleAt(lat));
}

// Gives the place engine its only ways into the control: the view, the route points, repainting
// and pixel conversion. The route callbacks end in navigation_, so that engine need not exist yet
// when this runs, but it must by the time a result is used as a start, via or end point.
void KeldaMapControl::createPlaceEngine()
{
    PlaceEngineHost host;
    host.centreOn = [this](double lon, double lat, double metresPerPixel) {
        centreView(lon, lat, metresPerPixel);
    };
    host.setStart = [this](double lon, double lat, const QString& label) {
        // The 0 fills the reserved parameter. Start and end points picked from places are snapped
        // to a road; a via point has no snap argument to pass.
        return SetStartPoint(lon, lat, 0, SnapMode::ToRoad, label);
    };
    host.addVia = [this](double lon, double lat, const QString& label) {
        return AddViaPoint(lon, lat, 0, label);
    };
    host.setEnd = [this](double lon, double lat, const QString& label) {
        return SetEndPoint(lon, lat, 0, SnapMode::ToRoad, label);
    };
    host.repaint = [this] { update(); };
    // Returns false and leaves lon and lat untouched when the pixel has no ground point, so the
    // caller must check the result before using them.
    host.screenToLonLat = [this](double x, double y, double& lon, double& lat) {
        // The widget's size may have changed while hidden, which would shift the pixel's place on
        // the ground.
        syncSize();
        GroundPoint g;
        // The finite test comes first, so NaN or infinity never enters the projection arithmetic.
        if (!std::isfinite(x) || !std::isfinite(y) || !viewport_.screenToGround({x, y}, g))
            return false;
        // Two steps back from the screen: the ground point is first turned into a world point, and
        // only that yields degrees.
        const WorldPoint w = viewport_.groundToWorld(g);
        lon = LongitudeOfWorld(w);
        lat = LatitudeOfWorld(w);
        return true;
    };
    // host is moved because it is not needed again here. The engine refers to data_ and regions_,
    // which are declared before places_ and so outlive it.
    places_ = std::make_unique<PlaceEngine>(data_, regions_, programFolder_, std::move(host));
    // The region is kept in the control, starting at 1, so a newly built engine has to be told it
    // before the first search.
    places_->SetSearchRegion(searchRegion_);
}

// ---- Place search ------------------------------------------------------------------------------

void KeldaMapControl::SetSearchCategory(int major, int sub)
{
    places_->SetSearchCategory(major, sub);
}
int KeldaMapControl::SearchByCategory(int city)
{
    // Only the city is passed here; the category comes from the last SetSearchCategory call, which
    // therefore has to come first.
    return places_->SearchByCategory(city);
}
int KeldaMapControl::SearchByInitials(int city, const QString& letters)
{
    return places_->SearchByInitials(city, letters);
}
int KeldaMapControl::SearchByKeyword(int city, const QString& keyword)
{
    return places_->SearchByKeyword(city, keyword);
}
int KeldaMapControl::SearchNearby(int city, double longitude, double latitude, double radiusMetres)
{
    return places_->SearchNearby(city, longitude, latitude, radiusMetres);
}
QString KeldaMapControl::GetCategoryResultName(int index) const
{
    // Each kind of search has its own getters, actions and release call, so an index is only
    // meaningful with the family of the search that produced it.
    return places_->GetCategoryResultName(index);
}
QString KeldaMapControl::GetInitialsResultName(int index) const
{
    return places_->GetInitialsResultName(index);
}
QString KeldaMapControl::GetKeywordResultName(int index) const
{
    return places_->GetKeywordResultName(index);
}
QString KeldaMapControl::GetNearbyResultName(int index) const
{
    return places_->GetNearbyResultName(index);
}
double KeldaMapControl::GetNearbyResultDistance(int index) const
{
    return places_->GetNearbyResultDistance(index);
}
bool KeldaMapControl::ShowCategoryResult(int index, int mode, int reserved)
{
    // The engine moves the map through host.centreOn, which ends in centreView; a scale of zero or
    // less there keeps the present zoom.
    return places_->ShowCategoryResult(index, mode, reserved);
}
bool KeldaMapControl::ShowKeywordResult(int index, int mode, int reserved)
{
    return places_->ShowKeywordResult(index, mode, reserved);
}
bool KeldaMapControl::SaveCategoryResultToAddressBook(int index)
{
    return places_->SaveCategoryResultToAddressBook(index);
}
bool KeldaMapControl::SaveInitialsResultToAddressBook(int index)
{
    return places_->SaveInitialsResultToAddressBook(index);
}
bool KeldaMapControl::SaveKeywordResultToAddressBook(int index)
{
    return places_->SaveKeywordResultToAddressBook(index);
}
bool KeldaMapControl::SetCategoryResultAsStart(int index, int reserved)
{
    // Control goes to the place engine and comes back through host.setStart to SetStartPoint,
    // which hands the point to the navigation engine; the via and end versions take the matching
    // callbacks.
    return places_->SetCategoryResultAsStart(index, reserved);
}
bool KeldaMapControl::SetInitialsResultAsStart(int index, int reserved)
{
    return places_->SetInitialsResultAsStart(index, reserved);
}
bool KeldaMapControl::SetKeywordResultAsStart(int index, int reserved)
{
    return places_->SetKeywordResultAsStart(index, reserved);
}
bool KeldaMapControl::AddCategoryResultAsVia(int index, int reserved)
{
    return places_->AddCategoryResultAsVia(index, reserved);
}
bool KeldaMapControl::AddInitialsResultAsVia(int index, int reserved)
{
    return places_->AddInitialsResultAsVia(index, reserved);
}
bool KeldaMapControl::AddKeywordResultAsVia(int index, int reserved)
{
    return places_->AddKeywordResultAsVia(index, reserved);
}
bool KeldaMapControl::SetCategoryResultAsEnd(int index, int reserved)
{
    return places_->SetCategoryResultAsEnd(index, reserved);
}
bool KeldaMapControl::SetInitialsResultAsEnd(int index, int reserved)
{
    return places_->SetInitialsResultAsEnd(index, reserved);
}
bool KeldaMapControl::SetKeywordResultAsEnd(int index, int reserved)
{
    return places_->SetKeywordResultAsEnd(index, reserved);
}
void KeldaMapControl::ReleaseCategorySearch()
{
    // Releases the category search alone; the initials, keyword and nearby searches have their own
    // calls, so a page closing one search has to use the matching one.
    places_->ReleaseCategorySearch();
}
void KeldaMapControl::ReleaseInitialsSearch()
{
    places_->ReleaseInitialsSearch();
}
void KeldaMapControl::ReleaseKeywordSearch()
{
    places_->ReleaseKeywordSearch();
}
void KeldaMapControl::ReleaseNearbySearch()
{
    places_->ReleaseNearbySearch();
}

// ---- Address book ------------------------------------------------------------------------------

bool KeldaMapControl::AddAddressBookEntry(double x, double y, int pointKind, int type,
                                          const QString& phone, const QString& address,
                                          const QString& name, const QString& note)
{
    // x and y pass through unchanged, with pointKind telling the engine how to read them. Pixels
    // can be converted only through host.screenToLonLat, which uses the view at that moment, so
    // add the entry before moving the map.
    return places_->AddAddressBookEntry(x, y, pointKind, type, phone, address, name, note);
}
int KeldaMapControl::GetAddressBookCount() const
{
    return places_->GetAddressBookCount();
}
QString KeldaMapControl::GetAddressBookName(int index) const
{
    return places_->GetAddressBookName(index);
}
QString KeldaMapControl::GetAddressBookPhone(int index) const
{
    return places_->GetAddressBookPhone(index);
}
QString KeldaMapControl::GetAddressBookAddress(int index) const
{
    return places_->GetAddressBookAddress(index);
}
QString KeldaMapControl::GetAddressBookNote(int index) const
{
    return places_->GetAddressBookNote(index);
}
int KeldaMapControl::GetAddressBookType(int index) const
{
    return places_->GetAddressBookType(index);
}
double KeldaMapControl::GetAddressBookLongitude(int index) const
{
    return places_->GetAddressBookLongitude(index);
}
double KeldaMapControl::GetAddressBookLatitude(int index) const
{
    return places_->GetAddressBookLatitude(index);
}
bool KeldaMapControl::SetAddressBookName(int index, const QString& name)
{
    // Edits to entries go straight to the place engine; unlike the route settings, they do not
    // pass through storeSettings.
    return places_->SetAddressBookName(index, name);
}
bool KeldaMapControl::SetAddressBookPhone(int index, const QString& phone)
{
    return places_->SetAddressBookPhone(index, phone);
}
bool KeldaMapControl::SetAddressBookAddress(int index, const QString& address)
{
    return places_->SetAddressBookAddress(index, address);
}
bool KeldaMapControl::SetAddressBookNote(int index, const QString& note)
{
    return places_->SetAddressBookNote(index, note);
}
bool KeldaMapControl::SetAddressBookType(int index, int type)
{
    return places_->SetAddressBookType(index, type);
}
bool KeldaMapControl::DeleteAddressBookEntry(int index)
{
    return places_->DeleteAddressBookEntry(index);
}
void KeldaMapControl::ClearAddressBook()
{
    places_->ClearAddressBook();
}
bool KeldaMapControl::ShowAddressBookEntry(int index, int mode, int reserved)
{
    // Like the search results, an entry is brought into view through the host callbacks, so the
    // place engine never touches the viewport itself.
    return places_->ShowAddressBookEntry(index, mode, reserved);
}
void KeldaMapControl::SetAddressBookMarksVisible(int on)
{
    places_->SetAddressBookMarksVisible(on);
}
void KeldaMapControl::ReleaseAddressBook()
{
    places_->ReleaseAddressBook();
}
