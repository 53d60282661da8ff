#pragma once

#include "gps/nmea/GPSFix.h"
#include "gps/nmea/NmeaDecoder.h"
#include "gps/receiver/SerialPort.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class UserPrompts;

// A GPS receiver on a serial port: a reader thread copies what arrived into the
// receiver's text about every 1.1 s, and a fix thread and a satellite thread
// decode every chunk once, at the same rhythm, into the lists the owner takes.
//
// Start, Stop and the destructor belong to the owner's thread. The owner is
// notified on the decoding threads and must not block there: it posts the
// message to itself and takes the list when it handles it. No notification is
// made once Stop has returned.
class GPSReceiver
{
public:
    using Notify = NmeaDecoder::Notify;

    // The work of one thread's round.
    enum class Round
    {
        Read,       // the port drained into the text
        Fix,        // the new chunks decoded into fixes
        Satellites, // the new chunks decoded into satellite groups
    };
    using RoundHook = std::function<void(Round round)>;

    // Each thread sleeps one tick per iteration and works on every eleventh.
    static constexpr std::chrono::milliseconds kDefaultTick{100};
    static constexpr int kTicksPerRound = 11;
    // Each round drains what is waiting, in reads of this size, up to the
    // round's limit; a port that outpaces even that keeps the rest queued.
    static constexpr int kReadBufferSize = 4096;
    static constexpr std::size_t kMaxRoundBytes = 256 * 1024;

    GPSReceiver(PortMap ports, UserPrompts& prompts, std::chrono::milliseconds tick = kDefaultTick);
    ~GPSReceiver();
    GPSReceiver(const GPSReceiver&) = delete;
    GPSReceiver& operator=(const GPSReceiver&) = delete;

    // Opens the port and starts the three threads; false (with nothing left
    // running) when the port or a thread cannot be had. A receiver already
    // running shows "串口已打开!" and reports success.
    bool Start(Notify owner, const std::string& portName, int baud, int dataBits,
               SerialParity parity, SerialStopBits stopBits);
    // Ends the threads and closes the port; drops queued fixes, keeps the
    // satellite list. Nothing happens when the port is not open.
    void Stop();

    bool IsPortOpen() const { return port_.IsOpen(); }
    // True when the last chunk read contains a recognised sentence identifier
    // (of any satellite system talker with multi-GNSS on).
    bool HasKnownSentence() const;

    // See NmeaDecoder::SetMultiGnss; set before Start.
    void SetMultiGnss(bool on) { decoder_.SetMultiGnss(on); }
    // For tests that wait for rounds instead of sleeping: called on the
    // receiver's threads after each round, with no lock held. Set before Start.
    void SetRoundHook(RoundHook hook) { roundHook_ = std::move(hook); }

    void TakeFixes(std::vector<GPSFix>& list) { decoder_.TakeFixes(list); }
    bool TakeSatellites(std::vector<GPSSatellite>& list) { return decoder_.TakeSatellites(list); }

private:
    // A thread's stop flag under its own lock; waiting on it ends early when
    // the flag is set, so stopping never waits out a tick.
    class StopFlag
    {
    public:
        void Set();
        void Clear();
        bool IsSet();
        void Sleep(std::chrono::milliseconds duration);

    private:
        std::mutex lock_;
        std::condition_variable changed_;
        bool set_ = true;
    };

    void ReaderLoop();
    void FixLoop();
    void SatelliteLoop();
    void ReadChunk();
    std::vector<std::string> TakePending(std::vector<std::string>& pending);
    void RoundDone(Round round) const;
    bool StartThread(std::thread& thread, StopFlag& stop, void (GPSReceiver::*loop)());
    static void StopThread(std::thread& thread, StopFlag& stop);
    void StopThreads();
    // Ends the threads, closes the port and forgets what they left behind.
    void Shutdown();

    UserPrompts& prompts_;
    const std::chrono::milliseconds tick_;
    SerialPort port_;
    // Set before the threads start and cleared after they end.
    Notify owner_;
    NmeaDecoder decoder_;
    RoundHook roundHook_;

    // The text lock guards the last chunk and the chunks each pass has not yet
    // seen, oldest first.
    mutable std::mutex textLock_;
    std::string text_;
    std::vector<std::string> fixPending_;
    std::vector<std::string> satellitePending_;

    StopFlag readerStop_;
    StopFlag fixStop_;
    StopFlag satelliteStop_;
    std::thread reader_;
    std::thread fixThread_;
    std::thread satelliteThread_;
};
