/*
 * Runs the link between a serial GPS receiver and the map engine. The receiver's threads only post
 * a message through the host; the frame's thread then comes back through OnGpsFix or
 * OnGpsSatellites, takes the waiting data, stores a copy under its lock and tells the host.
 * Connecting also starts a repeating watchdog that drops a receiver gone silent. Fix, satellites
 * and watchdog counters have separate locks, none of which is held while the engine or the host is
 * called.
 */
#include "shell/gps/GpsLink.h"

#include "interface/KeldaMap.h"
#include "shell/PrivateMessage.h"

#include <utility>

namespace {

constexpr int kDataBits = 8;
constexpr int kPromptInterrupts = 1;

} // namespace

GpsLink::GpsLink(GpsLinkHost& host, EngineProvider engine, UserPrompts& prompts,
                 QString programFolder, std::chrono::milliseconds receiverTick)
    : host_(host), engine_(std::move(engine)), prompts_(prompts),
      programFolder_(std::move(programFolder)), receiverTick_(receiverTick)
{
}

GpsLink::~GpsLink()
{
    StopReceiver();
}

bool GpsLink::IsConnected() const
{
    return receiver_ && receiver_->IsPortOpen();
}

GPSFix GpsLink::CurrentFix() const
{
    const std::lock_guard<std::mutex> lock(fixLock_);
    return currentFix_;
}

std::vector<GPSSatellite> GpsLink::Satellites() const
{
    const std::lock_guard<std::mutex> lock(satelliteLock_);
    return satellites_;
}

void GpsLink::ConnectSelectedDevice(int port, int baud, bool multiGnss)
{
    CKeldaMap* engine = engine_();
    if (IsConnected()) {
        StopReceiver();
        if (engine) {
            engine->SetPositionRouteNavigation(0);
            engine->SetRouteLineNavigation(0);
            engine->SetRouteNavigation(0);
        }
        return;
    }

    // A receiver left over with its port closed is started again as it is; the port map and the
    // round hook are read just when a new one is made.
    if (!receiver_) {
        receiver_ =
            std::make_unique<GPSReceiver>(PortMap::Load(programFolder_), prompts_, receiverTick_);
        receiver_->SetRoundHook(receiverRoundHook_);
    }
    receiver_->SetMultiGnss(multiGnss);
    const std::string portName = "COM" + std::to_string(port) + ":";
    // The callback captures the host alone, not this object, so it touches none of the link's
    // members from a receiver thread.
    GpsLinkHost& host = host_;
    const bool started = receiver_->Start(
        // The receiver's threads meet the frame's here: its news becomes
        // a private message.
        [&host](NmeaDecoder::Update update) {
            host.PostGpsMessage(update == NmeaDecoder::Update::Fix ? WM_GPS_FIX
                                                                   : WM_GPS_SATELLITES);
        },
        portName, baud, kDataBits, SerialParity::None, SerialStopBits::One);
    if (!started) {
        if (engine)
            engine->Speak(QStringLiteral("连接GPS失败!"), kPromptInterrupts);
        // Dropping the receiver makes the next attempt load the port map afresh. This path returns
        // before the watchdog is started.
        receiver_.reset();
        return;
    }
    if (engine)
        engine->Speak(QStringLiteral("正在连接GPS"), kPromptInterrupts);
    {
        // A new link starts with a full allowance of silent ticks.
        const std::lock_guard<std::mutex> lock(watchdogLock_);
        missCount_ = 0;
        heard_ = false;
    }
    host_.StartWatchdogTimer(kWatchdogIntervalMs);
}

void GpsLink::StopReceiver()
{
    if (!receiver_)
        return;
    receiver_->Stop();
    receiver_.reset();
}

void GpsLink::OnGpsFix()
{
    // A fix message may still be queued when the receiver is already gone.
    if (!receiver_)
        return;
    std::vector<GPSFix> fixes;
    receiver_->TakeFixes(fixes);
    if (fixes.empty())
        return;
    {
        // The lock ends with the copy, so FixUpdated can call CurrentFix without deadlocking on
        // this non-recursive mutex.
        const std::lock_guard<std::mutex> lock(fixLock_);
        currentFix_ = fixes.back();
    }
    // Messages are posted, so one may find several fixes: each still goes to
    // the engine, in order, as the track and guidance need every one.
    if (CKeldaMap* engine = engine_()) {
        for (const GPSFix& fix : fixes) {
            engine->SetGpsFix(fix.longitude, fix.latitude, static_cast<double>(fix.altitude),
                              fix.course, fix.speed, fix.year, fix.month, fix.day, fix.hour,
                              fix.minute, fix.second, kFixSourceSerialNmea, kFixFollowVehicle,
                              kFixRecordTrack);
        }
    }
    host_.FixUpdated();
}

void GpsLink::OnGpsSatellites()
{
    {
        const std::lock_guard<std::mutex> lock(satelliteLock_);
        // A message posted before the receiver went away, or one whose list
        // an earlier message already took, brings nothing new.
        if (!receiver_ || !receiver_->TakeSatellites(satellites_))
            return;
    }
    host_.SatellitesUpdated();
}

void GpsLink::OnWatchdogTimer()
{
    // StopReceiver does not kill the timer, so after a manual disconnect the next tick ends up
    // here and does.
    if (!receiver_) {
        host_.KillWatchdogTimer();
        const std::lock_guard<std::mutex> lock(watchdogLock_);
        missCount_ = 0;
        return;
    }
    bool silentTooLong = false;
    bool neverHeard = false;
    {
        const bool alive = receiver_->HasKnownSentence();
        const std::lock_guard<std::mutex> lock(watchdogLock_);
        heard_ = heard_ || alive;
        // With 3-second ticks, unbroken silence counts up to 16 in 48 seconds, and the 17th silent
        // tick, at 51 seconds, takes the last branch. The equality test makes the no-data notice
        // come once, at the third tick (9 seconds), and only if no known sentence was heard on
        // this link. A known sentence at any tick starts the count again from zero.
        if (alive) {
            missCount_ = 0;
        } else if (missCount_ < kMaxMissedTicks) {
            ++missCount_;
            neverHeard = !heard_ && missCount_ == kSilentNoticeTicks;
        } else {
            missCount_ = 0;
            silentTooLong = true;
        }
    }
    CKeldaMap* engine = engine_();
    if (neverHeard && engine)
        engine->Speak(QStringLiteral("未收到GPS数据，请检查设备和波特率"), kPromptInterrupts);
    if (!silentTooLong)
        return;
    host_.KillWatchdogTimer();
    StopReceiver();
    if (engine)
        engine->Speak(QStringLiteral("GPS已断开!"), kPromptInterrupts);
}
