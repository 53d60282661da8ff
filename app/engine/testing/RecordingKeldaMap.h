/*
 * Turns engine calls into log entries and answers them from scripts, so code that drives the
 * engine can be tested without it. A test fills the scripts and the public data members, runs the
 * code, then checks Calls, Trace or CallCount. The inline overrides pass their own name and
 * arguments either to Record, which logs and answers, or to Query, which only answers. Names are
 * matched as text, so the string in an override has to equal the method name. Commands do not
 * change what queries answer: a test scripts each state it wants seen.
 */
#pragma once

#include "interface/KeldaMap.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

// A CKeldaMap for tests: records every command (each call that may change the
// engine) with its arguments; queries are not recorded. Both return the value
// scripted for the operation (a default-constructed value otherwise).
class RecordingKeldaMap : public CKeldaMap
{
public:
    // One logged command. Arguments keep the order of the call, so args[1] is `dy` for PanBy.
    struct Call
    {
        QString name;
        // Held as variants, so numbers, flags and texts keep their types until ToString prints
        // them.
        QVariantList args;
        // "Name(arg, arg)" with strings in quotes, for readable assertions.
        QString ToString() const;
    };

    // Scripted result of every later call of `operation`.
    void SetResult(const QString& operation, const QVariant& value);
    // Scripted results for successive calls; the last one repeats.
    void SetResults(const QString& operation, const QVariantList& values);

    // Out values of the operations that have them.
    struct LayerInfo
    {
        QString name;
        int visible = 0;
    };
    // Keyed by group, then layer. GetLayerGroupCount and GetLayerCount do not look here and need
    // scripts of their own.
    QHash<QPair<int, int>, LayerInfo> layers;
    struct RoadBookRow
    {
        QString name;
        int turnCode = 0;
        int distance = 0;
    };
    // The position is the row number, from 0. GetRoadBookCount does not follow the size: with two
    // rows, a test also scripts the count as 2.
    std::vector<RoadBookRow> roadBook;
    // GetRouteData hands out a pointer into this buffer, so change it only when no earlier pointer
    // is in use.
    QByteArray routeData; // empty = no route data

    // This is the live log. Later commands add to it and may move its entries, so do not hold a
    // reference to one entry across them.
    const std::vector<Call>& Calls() const { return calls_; }
    // The calls as "Name(args)" strings, optionally only those named in `filter`.
    QStringList Trace(const QStringList& filter = {}) const;
    // Counts commands alone; the name of a query gives 0 however often it was asked.
    int CallCount(const QString& operation) const;
    // Keeps the scripts and their cursors, so a test can drop the calls of its set-up and go on
    // with the next scripted answers.
    void ClearCalls() { calls_.clear(); }

    // The answer from Record is dropped in void commands; what remains is the log entry, here
    // SetViewMode(1) for mode 1.
    void SetViewMode(int mode) override { Record("SetViewMode", {mode}); }
    // Does not follow SetViewMode: after SetViewMode(2) it still gives its own script, or 0
    // without one.
    int GetViewMode() const override { return Query("GetViewMode", {}).value<int>(); }
    void SetDisplayMode(int mode) override { Record("SetDisplayMode", {mode}); }
    int GetDisplayMode() const override { return Query("GetDisplayMode", {}).value<int>(); }
    // The reserved values are logged too, so a test sees all four numbers the caller passed.
    void SetViewOffset(int dx, int dy, int reserved1, int reserved2) override
    {
        Record("SetViewOffset", {dx, dy, reserved1, reserved2});
    }
    void PanBy(int dx, int dy) override { Record("PanBy", {dx, dy}); }
    // The scale comes before the point. A whole double prints without a fraction, so a scale of
    // 2.0 at 10.0, 20.0 with flag 0 traces as ZoomAt(2, 10, 20, 0).
    void ZoomAt(double scale, double x, double y, int flag) override
    {
        Record("ZoomAt", {scale, x, y, flag});
    }
    void SetMouseTool(int tool) override { Record("SetMouseTool", {tool}); }
    int GetMouseTool() const override { return Query("GetMouseTool", {}).value<int>(); }
    // Logged apart from RedrawMap, so a trace shows which of the two was asked for and in what
    // order.
    void RefreshOverlays() override { Record("RefreshOverlays", {}); }
    void RedrawMap() override { Record("RedrawMap", {}); }
    // The answer does not depend on x and y. Longitude and latitude have separate scripts and
    // cursors, so a full position needs both.
    double ScreenToLongitude(int x, int y) const override
    {
        return Query("ScreenToLongitude", {x, y}).value<double>();
    }
    double ScreenToLatitude(int x, int y) const override
    {
        return Query("ScreenToLatitude", {x, y}).value<double>();
    }
    // PanBy and ZoomAt do not move this value; without a script it is 0.0.
    double GetMapCenterLongitude() const override
    {
        return Query("GetMapCenterLongitude", {}).value<double>();
    }
    double GetMapCenterLatitude() const override
    {
        return Query("GetMapCenterLatitude", {}).value<double>();
    }
    // Answers 0 without a script, so a test that needs a certain region, or the caller's value for
    // none, has to set it.
    int FindRegionAt(double longitude, double latitude, double toleranceMetres) const override
    {
        return Query("FindRegionAt", {longitude, latitude, toleranceMetres}).value<int>();
    }
    // The commands with a bool answer give false until scripted, so a test of the success path
    // sets true first. The call is logged in both cases.
    bool ShowMapSheet(int sheetNumber) override
    {
        return Record("ShowMapSheet", {sheetNumber}).value<bool>();
    }
    // Without a script this is 0, and a loop over the groups does not run even when `layers` is
    // filled.
    int GetLayerGroupCount() const override { return Query("GetLayerGroupCount", {}).value<int>(); }
    QString GetLayerGroupName(int group) const override
    {
        return Query("GetLayerGroupName", {group}).value<QString>();
    }
    // One script serves all groups. For groups of 3 and 5 layers, script {3, 5}, which fits a
    // caller that asks once for each group in order.
    int GetLayerCount(int group) const override
    {
        return Query("GetLayerCount", {group}).value<int>();
    }
    // Leaves `layers` as it is, so GetLayerInfo goes on reporting the visibility the test put
    // there.
    void SetLayerVisible(int group, int layer, int visible) override
    {
        Record("SetLayerVisible", {group, layer, visible});
    }
    void RefreshLayers() override { Record("RefreshLayers", {}); }
    // Shares the log with SetLayerVisible, so one trace filtered by both names shows their order.
    void CommitLayerGroup(int group) override { Record("CommitLayerGroup", {group}); }
    // The path is logged and not opened, so it need not name a real file.
    bool SetVehicleBitmap(const QString& path) override
    {
        return Record("SetVehicleBitmap", {path}).value<bool>();
    }
    void ShowVehicle(int show) override { Record("ShowVehicle", {show}); }
    // The fourteen arguments are logged in the order of the signature: longitude at index 0, year
    // at 5, `sourceKind` at 11. Keep the list in step with the signature, as two swapped numbers
    // still compile.
    void SetGpsFix(double longitude, double latitude, double altitude, double course, double speed,
                   int year, int month, int day, int hour, int minute, int second, int sourceKind,
                   int follow, int record) override
    {
        Record("SetGpsFix", {longitude, latitude, altitude, course, speed, year, month, day, hour,
                             minute, second, sourceKind, follow, record});
    }
    // The text is quoted in the trace, as in Speak("left", 1), so an empty text shows as two
    // quotes.
    void Speak(const QString& text, int flag) override { Record("Speak", {text, flag}); }
    void SetVoiceVolume(int volume) override { Record("SetVoiceVolume", {volume}); }
    void SetVoiceSpeed(int speed) override { Record("SetVoiceSpeed", {speed}); }
    int GetVoiceVolume() const override { return Query("GetVoiceVolume", {}).value<int>(); }
    int GetVoiceSpeed() const override { return Query("GetVoiceSpeed", {}).value<int>(); }
    // Takes an int while GetVoiceMute answers a bool, so a value of 1 traces as SetVoiceMute(1)
    // and not as true.
    void SetVoiceMute(int mute) override { Record("SetVoiceMute", {mute}); }
    bool GetVoiceMute() const override { return Query("GetVoiceMute", {}).value<bool>(); }
    // `text` is at index 2, between the numbers.
    bool AddMapLabel(int x, int y, const QString& text, int style, int size, int reserved) override
    {
        return Record("AddMapLabel", {x, y, text, style, size, reserved}).value<bool>();
    }
    // `label` is at index 4 here and in SetEndPoint. AddViaPoint has no `snap`, so its label is at
    // index 3.
    bool SetStartPoint(double longitude, double latitude, int reserved, int snap,
                       const QString& label) override
    {
        return Record("SetStartPoint", {longitude, latitude, reserved, snap, label}).value<bool>();
    }
    bool AddViaPoint(double longitude, double latitude, int reserved, const QString& label) override
    {
        return Record("AddViaPoint", {longitude, latitude, reserved, label}).value<bool>();
    }
    bool SetEndPoint(double longitude, double latitude, int reserved, int snap,
                     const QString& label) override
    {
        return Record("SetEndPoint", {longitude, latitude, reserved, snap, label}).value<bool>();
    }
    // HasStartPoint and HasDestination do not react to this. To show the change, script them as
    // {true, false} for one read before and the reads after.
    void ClearRoutePoints() override { Record("ClearRoutePoints", {}); }
    bool HasStartPoint() const override { return Query("HasStartPoint", {}).value<bool>(); }
    bool HasDestination() const override { return Query("HasDestination", {}).value<bool>(); }
    // The coordinates are not compared with points added earlier; the script alone decides the
    // number.
    int FindViaPoint(double longitude, double latitude) const override
    {
        return Query("FindViaPoint", {longitude, latitude}).value<int>();
    }
    bool DeleteViaPoint(int number) override
    {
        return Record("DeleteViaPoint", {number}).value<bool>();
    }
    void ClearViaPoints() override { Record("ClearViaPoints", {}); }
    // Plans nothing: the scripted bool is the outcome. HasRoute has its own script, so set the two
    // to agree.
    bool PlanRoute() override { return Record("PlanRoute", {}).value<bool>(); }
    bool HasRoute() const override { return Query("HasRoute", {}).value<bool>(); }
    void ClearRoute() override { Record("ClearRoute", {}); }
    void SetRoutePreference(int preference) override { Record("SetRoutePreference", {preference}); }
    int GetRoutePreference() const override { return Query("GetRoutePreference", {}).value<int>(); }
    double GetOffRouteDistance() const override
    {
        return Query("GetOffRouteDistance", {}).value<double>();
    }
    void SetOffRouteDistance(double metres) override { Record("SetOffRouteDistance", {metres}); }
    bool GetAutoReroute() const override { return Query("GetAutoReroute", {}).value<bool>(); }
    // A bool traces as a word, as in SetAutoReroute(true), unlike int switches such as
    // ShowVehicle(1).
    void SetAutoReroute(bool on) override { Record("SetAutoReroute", {on}); }
    // `routeData` keeps its bytes, and GetRouteData still returns them afterwards.
    void ReleaseRouteData() override { Record("ReleaseRouteData", {}); }
    // Each byte is a log entry of its own: 300 bytes add 300 calls, which CallCount checks more
    // easily than a full trace. The bytes do not reach `routeData`.
    int PutRouteDataByte(int byte) override
    {
        return Record("PutRouteDataByte", {byte}).value<int>();
    }
    bool FinishRouteData() override { return Record("FinishRouteData", {}).value<bool>(); }
    bool IsRouteNavigating() const override { return Query("IsRouteNavigating", {}).value<bool>(); }
    void SetRouteNavigation(int on) override { Record("SetRouteNavigation", {on}); }
    bool NavigateFromPosition(double longitude, double latitude, int preference) override
    {
        return Record("NavigateFromPosition", {longitude, latitude, preference}).value<bool>();
    }
    // Starts with the same three arguments as NavigateFromPosition and adds `kind` at index 3.
    bool NavigateToNearest(double longitude, double latitude, int preference, int kind) override
    {
        return Record("NavigateToNearest", {longitude, latitude, preference, kind}).value<bool>();
    }
    // Scripted apart from HasRoute, so a test can have either kind of route without the other.
    bool HasPositionRoute() const override { return Query("HasPositionRoute", {}).value<bool>(); }
    bool IsPositionRouteNavigating() const override
    {
        return Query("IsPositionRouteNavigating", {}).value<bool>();
    }
    void SetPositionRouteNavigation(int on) override { Record("SetPositionRouteNavigation", {on}); }
    // Not const, yet treated as a query: it leaves no log entry.
    int GetRoadBookCount() override { return Query("GetRoadBookCount", {}).value<int>(); }
    // `roadBook` stays filled, so its rows can still be read after this call.
    void ReleaseRoadBook() override { Record("ReleaseRoadBook", {}); }
    // `name` comes before `mode`, as in AddRouteLinePoint(116.5, 40, "A", 1).
    bool AddRouteLinePoint(double longitude, double latitude, const QString& name,
                           int mode) override
    {
        return Record("AddRouteLinePoint", {longitude, latitude, name, mode}).value<bool>();
    }
    bool DeleteRouteLinePoint(int number) override
    {
        return Record("DeleteRouteLinePoint", {number}).value<bool>();
    }
    bool RenameRouteLinePoint(int number, const QString& name) override
    {
        return Record("RenameRouteLinePoint", {number, name}).value<bool>();
    }
    // The numbers are logged as given, so swapping 1 with 2 and 2 with 1 leave different traces.
    bool SwapRouteLinePoints(int first, int second) override
    {
        return Record("SwapRouteLinePoints", {first, second}).value<bool>();
    }
    int FindRouteLinePoint(double longitude, double latitude) const override
    {
        return Query("FindRouteLinePoint", {longitude, latitude}).value<int>();
    }
    // Adding or deleting points does not change this count. For a deletion, script {3, 2}: the
    // first read gives 3, later ones 2.
    int GetRouteLinePointCount() const override
    {
        return Query("GetRouteLinePointCount", {}).value<int>();
    }
    void ClearRouteLine() override { Record("ClearRouteLine", {}); }
    void ShowRouteLine(int show) override { Record("ShowRouteLine", {show}); }
    bool PlanRouteLine() override { return Record("PlanRouteLine", {}).value<bool>(); }
    bool IsRouteLineNavigating() const override
    {
        return Query("IsRouteLineNavigating", {}).value<bool>();
    }
    void SetRouteLineNavigation(int on) override { Record("SetRouteLineNavigation", {on}); }
    // Different actions share this one name, so a trace filtered by it shows their sequence.
    bool ControlSimulation(int action, int arg) override
    {
        return Record("ControlSimulation", {action, arg}).value<bool>();
    }
    // A caller that polls takes one scripted value with each read and then stays on the last one.
    int GetSimulationState() const override { return Query("GetSimulationState", {}).value<int>(); }
    void SetSimulationSpeed(double kmh) override { Record("SetSimulationSpeed", {kmh}); }
    double GetSimulationSpeed() const override
    {
        return Query("GetSimulationSpeed", {}).value<double>();
    }
    bool GetShowTrack() const override { return Query("GetShowTrack", {}).value<bool>(); }
    void SetShowTrack(bool on) override { Record("SetShowTrack", {on}); }
    bool GetCorrectTrack() const override { return Query("GetCorrectTrack", {}).value<bool>(); }
    void SetCorrectTrack(bool on) override { Record("SetCorrectTrack", {on}); }
    bool GetRecordTrack() const override { return Query("GetRecordTrack", {}).value<bool>(); }
    void SetRecordTrack(bool on) override { Record("SetRecordTrack", {on}); }
    int GetTrackCount() const override { return Query("GetTrackCount", {}).value<int>(); }
    QString GetTrackName(int track) const override
    {
        return Query("GetTrackName", {track}).value<QString>();
    }
    void SetTrackName(int track, const QString& name) override
    {
        Record("SetTrackName", {track, name});
    }
    // One unsigned number, while SetTrackColor logs red, green and blue as three; nothing converts
    // between them here.
    std::uint32_t GetTrackColor(int track) const override
    {
        return Query("GetTrackColor", {track}).value<std::uint32_t>();
    }
    void SetTrackColor(int track, int red, int green, int blue) override
    {
        Record("SetTrackColor", {track, red, green, blue});
    }
    // GetTrackCount and GetTrackName keep to their scripts after a deletion, so script the shorter
    // list for a caller that reads it again.
    bool DeleteTrack(int track) override { return Record("DeleteTrack", {track}).value<bool>(); }
    void ClearTracks() override { Record("ClearTracks", {}); }
    void PrepareOverview() override { Record("PrepareOverview", {}); }
    void SetTrackOverview(int track, int show, int fit) override
    {
        Record("SetTrackOverview", {track, show, fit});
    }
    bool StartTrackReplay(int track, int follow, int speed) override
    {
        return Record("StartTrackReplay", {track, follow, speed}).value<bool>();
    }
    bool ControlTrackReplay(int action, int arg) override
    {
        return Record("ControlTrackReplay", {action, arg}).value<bool>();
    }
    int GetTrackReplayState() const override
    {
        return Query("GetTrackReplayState", {}).value<int>();
    }
    void SetSearchRegion(int region) override { Record("SetSearchRegion", {region}); }
    int GetCurrentCityIndex() const override
    {
        return Query("GetCurrentCityIndex", {}).value<int>();
    }
    int GetCityCount() const override { return Query("GetCityCount", {}).value<int>(); }
    QString GetCityName(int city) const override
    {
        return Query("GetCityName", {city}).value<QString>();
    }
    // The category does not narrow what SearchByCategory returns; a trace shows whether it was set
    // before the search.
    void SetSearchCategory(int major, int sub) override
    {
        Record("SetSearchCategory", {major, sub});
    }
    // The returned number has no link to the result names. Script GetCategoryResultName as well
    // when the caller goes on to read them.
    int SearchByCategory(int city) override
    {
        return Record("SearchByCategory", {city}).value<int>();
    }
    int SearchByInitials(int city, const QString& letters) override
    {
        return Record("SearchByInitials", {city, letters}).value<int>();
    }
    int SearchByKeyword(int city, const QString& keyword) override
    {
        return Record("SearchByKeyword", {city, keyword}).value<int>();
    }
    int SearchNearby(int city, double longitude, double latitude, double radiusMetres) override
    {
        return Record("SearchNearby", {city, longitude, latitude, radiusMetres}).value<int>();
    }
    // The index does not pick the answer. With {"A", "B"} scripted, the first read gives "A" even
    // for index 1, so list the names in the order the caller reads them.
    QString GetCategoryResultName(int index) const override
    {
        return Query("GetCategoryResultName", {index}).value<QString>();
    }
    QString GetInitialsResultName(int index) const override
    {
        return Query("GetInitialsResultName", {index}).value<QString>();
    }
    QString GetKeywordResultName(int index) const override
    {
        return Query("GetKeywordResultName", {index}).value<QString>();
    }
    QString GetNearbyResultName(int index) const override
    {
        return Query("GetNearbyResultName", {index}).value<QString>();
    }
    // Has its own cursor beside GetNearbyResultName, so names and distances pair up only if the
    // caller reads both for each result.
    double GetNearbyResultDistance(int index) const override
    {
        return Query("GetNearbyResultDistance", {index}).value<double>();
    }
    bool ShowCategoryResult(int index, int mode, int reserved) override
    {
        return Record("ShowCategoryResult", {index, mode, reserved}).value<bool>();
    }
    bool ShowKeywordResult(int index, int mode, int reserved) override
    {
        return Record("ShowKeywordResult", {index, mode, reserved}).value<bool>();
    }
    // Adds no entry that the address book queries could see; GetAddressBookCount stays as
    // scripted.
    bool SaveCategoryResultToAddressBook(int index) override
    {
        return Record("SaveCategoryResultToAddressBook", {index}).value<bool>();
    }
    bool SaveInitialsResultToAddressBook(int index) override
    {
        return Record("SaveInitialsResultToAddressBook", {index}).value<bool>();
    }
    bool SaveKeywordResultToAddressBook(int index) override
    {
        return Record("SaveKeywordResultToAddressBook", {index}).value<bool>();
    }
    // Logged under its own name and not as SetStartPoint, so an assertion has to look for this
    // call.
    bool SetCategoryResultAsStart(int index, int reserved) override
    {
        return Record("SetCategoryResultAsStart", {index, reserved}).value<bool>();
    }
    bool SetInitialsResultAsStart(int index, int reserved) override
    {
        return Record("SetInitialsResultAsStart", {index, reserved}).value<bool>();
    }
    bool SetKeywordResultAsStart(int index, int reserved) override
    {
        return Record("SetKeywordResultAsStart", {index, reserved}).value<bool>();
    }
    bool AddCategoryResultAsVia(int index, int reserved) override
    {
        return Record("AddCategoryResultAsVia", {index, reserved}).value<bool>();
    }
    bool AddInitialsResultAsVia(int index, int reserved) override
    {
        return Record("AddInitialsResultAsVia", {index, reserved}).value<bool>();
    }
    bool AddKeywordResultAsVia(int index, int reserved) override
    {
        return Record("AddKeywordResultAsVia", {index, reserved}).value<bool>();
    }
    bool SetCategoryResultAsEnd(int index, int reserved) override
    {
        return Record("SetCategoryResultAsEnd", {index, reserved}).value<bool>();
    }
    bool SetInitialsResultAsEnd(int index, int reserved) override
    {
        return Record("SetInitialsResultAsEnd", {index, reserved}).value<bool>();
    }
    bool SetKeywordResultAsEnd(int index, int reserved) override
    {
        return Record("SetKeywordResultAsEnd", {index, reserved}).value<bool>();
    }
    // Each kind of search has its own release entry, so CallCount can tell them apart.
    void ReleaseCategorySearch() override { Record("ReleaseCategorySearch", {}); }
    void ReleaseInitialsSearch() override { Record("ReleaseInitialsSearch", {}); }
    void ReleaseKeywordSearch() override { Record("ReleaseKeywordSearch", {}); }
    void ReleaseNearbySearch() override { Record("ReleaseNearbySearch", {}); }
    // The texts come as phone, address, name, note at index 4 to 7. They share a type, so a swap
    // still compiles and shows only in the logged order.
    bool AddAddressBookEntry(double x, double y, int pointKind, int type, const QString& phone,
                             const QString& address, const QString& name,
                             const QString& note) override
    {
        return Record("AddAddressBookEntry", {x, y, pointKind, type, phone, address, name, note})
            .value<bool>();
    }
    // Needs a script even when the names have one; at 0 a loop over the entries does not run.
    int GetAddressBookCount() const override
    {
        return Query("GetAddressBookCount", {}).value<int>();
    }
    QString GetAddressBookName(int index) const override
    {
        return Query("GetAddressBookName", {index}).value<QString>();
    }
    QString GetAddressBookPhone(int index) const override
    {
        return Query("GetAddressBookPhone", {index}).value<QString>();
    }
    QString GetAddressBookAddress(int index) const override
    {
        return Query("GetAddressBookAddress", {index}).value<QString>();
    }
    QString GetAddressBookNote(int index) const override
    {
        return Query("GetAddressBookNote", {index}).value<QString>();
    }
    int GetAddressBookType(int index) const override
    {
        return Query("GetAddressBookType", {index}).value<int>();
    }
    double GetAddressBookLongitude(int index) const override
    {
        return Query("GetAddressBookLongitude", {index}).value<double>();
    }
    double GetAddressBookLatitude(int index) const override
    {
        return Query("GetAddressBookLatitude", {index}).value<double>();
    }
    // Logs the new name; GetAddressBookName goes on answering from its script.
    bool SetAddressBookName(int index, const QString& name) override
    {
        return Record("SetAddressBookName", {index, name}).value<bool>();
    }
    bool SetAddressBookPhone(int index, const QString& phone) override
    {
        return Record("SetAddressBookPhone", {index, phone}).value<bool>();
    }
    bool SetAddressBookAddress(int index, const QString& address) override
    {
        return Record("SetAddressBookAddress", {index, address}).value<bool>();
    }
    bool SetAddressBookNote(int index, const QString& note) override
    {
        return Record("SetAddressBookNote", {index, note}).value<bool>();
    }
    bool SetAddressBookType(int index, int type) override
    {
        return Record("SetAddressBookType", {index, type}).value<bool>();
    }
    bool DeleteAddressBookEntry(int index) override
    {
        return Record("DeleteAddressBookEntry", {index}).value<bool>();
    }
    void ClearAddressBook() override { Record("ClearAddressBook", {}); }
    bool ShowAddressBookEntry(int index, int mode, int reserved) override
    {
        return Record("ShowAddressBookEntry", {index, mode, reserved}).value<bool>();
    }
    void SetAddressBookMarksVisible(int on) override { Record("SetAddressBookMarksVisible", {on}); }
    void ReleaseAddressBook() override { Record("ReleaseAddressBook", {}); }
    // This and the next two read the public members, so SetResult under their names has no effect.
    QString GetLayerInfo(int group, int layer, int& visible) const override;
    QString GetRoadBookItem(int row, int& turnCode, int& distance) override;
    const std::uint8_t* GetRouteData(int& length) override;

private:
    // Logs before it answers, so a call with no script is still in the log.
    QVariant Record(const QString& operation, QVariantList args);
    // Takes the arguments so a query reads like the command it answers.
    QVariant Query(const QString& operation, const QVariantList& args) const;

    // In call order, oldest first; only Record adds to it.
    std::vector<Call> calls_;
    // Written together with the cursor in SetResults, so a scripted name has both.
    QHash<QString, QVariantList> results_;
    // Index of the next answer for each name; mutable because const queries advance it.
    mutable QHash<QString, int> resultCursor_;
};
