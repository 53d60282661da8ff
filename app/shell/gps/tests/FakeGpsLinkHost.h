#pragma once

#include "shell/PrivateMessage.h"
#include "shell/gps/GpsLink.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// The frame's side of a GpsLink: posted messages wait in a queue until the test
// hands them over, as the frame's event loop would.
class FakeGpsLinkHost : public GpsLinkHost
{
public:
    void PostGpsMessage(int message) override
    {
        const std::lock_guard<std::mutex> lock(lock_);
        queue_.push_back(message);
        ++posted_[Slot(message)];
        changed_.notify_all();
    }
    void StartWatchdogTimer(int intervalMs) override { timerIntervals.push_back(intervalMs); }
    void KillWatchdogTimer() override { ++timerKills; }
    void FixUpdated() override { ++fixUpdates; }
    void SatellitesUpdated() override { ++satelliteUpdates; }

    // Messages posted so far, delivered or not.
    int Posted(int message)
    {
        const std::lock_guard<std::mutex> lock(lock_);
        return posted_[Slot(message)];
    }

    bool WaitForPosted(int message, int count,
                       std::chrono::milliseconds patience = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, patience, [&] { return posted_[Slot(message)] >= count; });
    }

    // Hands every queued message to `link` on the calling thread.
    void Deliver(GpsLink& link)
    {
        std::deque<int> queue;
        {
            const std::lock_guard<std::mutex> lock(lock_);
            queue.swap(queue_);
        }
        for (const int message : queue) {
            if (message == WM_GPS_FIX)
                link.OnGpsFix();
            else if (message == WM_GPS_SATELLITES)
                link.OnGpsSatellites();
        }
    }

    std::vector<int> timerIntervals;
    int timerKills = 0;
    int fixUpdates = 0;
    int satelliteUpdates = 0;

private:
    static int Slot(int message) { return message == WM_GPS_FIX ? 0 : 1; }

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<int> queue_;
    int posted_[2] = {0, 0};
};
