#pragma once

#include "gps/nmea/GPSFix.h"
#include "gps/receiver/GPSReceiver.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CKeldaMap;
class UserPrompts;

// What the main frame does for its GPS link.
class GpsLinkHost
{
public:
    virtual ~GpsLinkHost() = default;

    // Called on a receiver thread: queue `message` (WM_GPS_FIX or
    // WM_GPS_SATELLITES) for the frame's own thread, which hands it to
    // GpsLink::OnGpsFix or OnGpsSatellites. Must return without waiting.
    virtual void PostGpsMessage(int message) = 0;
    // Timer 1, the watchdog: calls GpsLink::OnWatchdogTimer every `intervalMs`.
    virtual void StartWatchdogTimer(int intervalMs) = 0;
    virtual void KillWatchdogTimer() = 0;
    // A new current fix: send WM_GPS_FIX to the GPS status page and give the
    // keyboard focus to the frame.
    virtual void FixUpdated() = 0;
    // A new satellite copy: send WM_GPS_SATELLITES to the sky plot.
    virtual void SatellitesUpdated() = 0;
};

// The main frame's GPS state and handling: the receiver, the current fix, the
// satellite copy and the watchdog, each under its own lock. Everything but
// CurrentFix and Satellites runs on the frame's thread.
class GpsLink
{
public:
    using EngineProvider = std::function<CKeldaMap*()>;

    static constexpr int kWatchdogIntervalMs = 3000;
    // Silent ticks tolerated; the next one drops the receiver (about 51 s).
    static constexpr int kMaxMissedTicks = 16;
    // Silent ticks after which a link that never heard its receiver says so.
    static constexpr int kSilentNoticeTicks = 3;
    // The last three arguments of every SetGpsFix: a serial NMEA source, the view
    // follows the vehicle, the fix may be recorded into the track.
    static constexpr int kFixSourceSerialNmea = 5;
    static constexpr int kFixFollowVehicle = 1;
    static constexpr int kFixRecordTrack = 1;

    // `engine` gives the global engine handle, which may be null before the
    // view made the engine; engine calls are then skipped. Port names resolve
    // through the port map of `programFolder`.
    GpsLink(GpsLinkHost& host, EngineProvider engine, UserPrompts& prompts, QString programFolder,
            std::chrono::milliseconds receiverTick = GPSReceiver::kDefaultTick);
    ~GpsLink();
    GpsLink(const GpsLink&) = delete;
    GpsLink& operator=(const GpsLink&) = delete;

    bool HasReceiver() const { return receiver_ != nullptr; }
    // Connected to the GPS receiver: a receiver exists and its port is open.
    bool IsConnected() const;

    // Copies under the fix lock and the satellite lock; any thread.
    GPSFix CurrentFix() const;
    std::vector<GPSSatellite> Satellites() const;

    // The status page's button, with the selected device's port number, baud
    // rate and multi-GNSS switch: disconnects when connected (and switches all
    // navigation off), connects otherwise.
    void ConnectSelectedDevice(int port, int baud, bool multiGnss = false);
    // Stops and destroys the receiver without a word (the frame closes).
    void StopReceiver();
    // Given to every receiver made from now on; see GPSReceiver::SetRoundHook.
    void SetReceiverRoundHook(GPSReceiver::RoundHook hook) { receiverRoundHook_ = std::move(hook); }

    // WM_GPS_FIX: the fixes taken from the receiver go to the engine in order
    // and the last becomes the current fix.
    void OnGpsFix();
    // WM_GPS_SATELLITES: a new satellite list replaces the copy.
    void OnGpsSatellites();
    // Timer 1.
    void OnWatchdogTimer();

private:
    GpsLinkHost& host_;
    EngineProvider engine_;
    UserPrompts& prompts_;
    const QString programFolder_;
    const std::chrono::milliseconds receiverTick_;
    GPSReceiver::RoundHook receiverRoundHook_;

    std::unique_ptr<GPSReceiver> receiver_;

    mutable std::mutex watchdogLock_;
    int missCount_ = 0;
    // The receiver sent a known sentence since the link was made.
    bool heard_ = false;

    mutable std::mutex fixLock_;
    GPSFix currentFix_;

    mutable std::mutex satelliteLock_;
    std::vector<GPSSatellite> satellites_;
};
