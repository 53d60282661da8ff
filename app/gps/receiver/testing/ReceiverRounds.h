#pragma once

#include "gps/receiver/GPSReceiver.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// Counts a receiver's rounds, so that a test waits for the receiver's work
// instead of sleeping for a guess of how long it takes.
class ReceiverRounds
{
public:
    using Round = GPSReceiver::Round;

    static constexpr std::chrono::seconds kPatience{5};

    GPSReceiver::RoundHook Hook()
    {
        return [this](Round round) {
            {
                const std::lock_guard<std::mutex> lock(lock_);
                ++counts_[static_cast<int>(round)];
            }
            changed_.notify_all();
        };
    }

    // Waits until the reader has done `count` whole rounds that began after
    // this call; false when that takes longer than the patience.
    bool WaitForReads(int count = 1) { return WaitForWholeRounds(Round::Read, count); }

    // Waits until what was written to the port before this call has been read
    // and both passes have decoded it; false when that takes longer than the
    // patience. A pseudo-terminal hands its text on at once, so two whole
    // reader rounds leave a margin.
    bool WaitUntilSettled()
    {
        return WaitForWholeRounds(Round::Read, 2) && WaitForWholeRounds(Round::Fix, 1) &&
               WaitForWholeRounds(Round::Satellites, 1);
    }

private:
    // A round under way at the call does not count as whole.
    bool WaitForWholeRounds(Round round, int count)
    {
        std::unique_lock<std::mutex> lock(lock_);
        int& done = counts_[static_cast<int>(round)];
        const int target = done + count + 1;
        return changed_.wait_for(lock, kPatience, [&] { return done >= target; });
    }

    std::mutex lock_;
    std::condition_variable changed_;
    int counts_[3] = {0, 0, 0};
};
