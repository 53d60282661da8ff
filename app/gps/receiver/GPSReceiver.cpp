/*
 * Runs a serial GPS receiver on three threads. The reader drains the port once a round and queues
 * each chunk twice, once for the fix pass and once for the satellite pass; each decoding thread
 * empties its own queue into the shared decoder, which reports back through owner_. The queues and
 * the last text are guarded by textLock_, but owner_ is not, so it may change only while no thread
 * runs. Start therefore opens the port and sets the owner before starting threads, and Shutdown
 * joins them before clearing anything.
 */
#include "gps/receiver/GPSReceiver.h"

#include "common/UserPrompts.h"
#include "common/WorkerThread.h"
#include "gps/nmea/NmeaSentence.h"

#include <algorithm>
#include <iterator>
#include <utility>

void GPSReceiver::StopFlag::Set()
{
    {
        // Changing the flag under the lock keeps a sleeper from missing it between its check and
        // its wait. The scope ends before the notification, so a woken thread need not wait for
        // this lock.
        const std::lock_guard<std::mutex> lock(lock_);
        set_ = true;
    }
    changed_.notify_all();
}

void GPSReceiver::StopFlag::Clear()
{
    const std::lock_guard<std::mutex> lock(lock_);
    set_ = false;
}

bool GPSReceiver::StopFlag::IsSet()
{
    const std::lock_guard<std::mutex> lock(lock_);
    return set_;
}

void GPSReceiver::StopFlag::Sleep(std::chrono::milliseconds duration)
{
    std::unique_lock<std::mutex> lock(lock_);
    // The predicate returns at once when the flag is already set, and keeps a spurious wake-up
    // from shortening the sleep.
    changed_.wait_for(lock, duration, [this] { return set_; });
}

GPSReceiver::GPSReceiver(PortMap ports, UserPrompts& prompts, std::chrono::milliseconds tick)
    : prompts_(prompts), tick_(tick), port_(std::move(ports), prompts),
      decoder_([this](NmeaDecoder::Update update) {
          // Looked up at each call, because the decoder is built before Start supplies an owner.
          if (owner_)
              owner_(update);
      })
{
}

GPSReceiver::~GPSReceiver()
{
    Stop();
}

bool GPSReceiver::Start(Notify owner, const std::string& portName, int baud, int dataBits,
                        SerialParity parity, SerialStopBits stopBits)
{
    if (port_.IsOpen()) {
        prompts_.Message(QStringLiteral("串口已打开!"));
        return true;
    }
    if (!port_.Open(portName, baud, dataBits, parity, stopBits))
        return false;

    owner_ = std::move(owner);
    // The chain stops at the first thread that fails. Shutdown copes with the ones never started,
    // since StopThread joins only joinable threads.
    if (!StartThread(reader_, readerStop_, &GPSReceiver::ReaderLoop) ||
        !StartThread(fixThread_, fixStop_, &GPSReceiver::FixLoop) ||
        !StartThread(satelliteThread_, satelliteStop_, &GPSReceiver::SatelliteLoop)) {
        Shutdown();
        return false;
    }
    return true;
}

void GPSReceiver::Stop()
{
    if (port_.IsOpen())
        Shutdown();
}

void GPSReceiver::Shutdown()
{
    StopThreads();
    port_.Close();
    owner_ = nullptr;
    decoder_.Reset();
    const std::lock_guard<std::mutex> lock(textLock_);
    text_.clear();
    fixPending_.clear();
    satellitePending_.clear();
}

bool GPSReceiver::HasKnownSentence() const
{
    std::string text;
    {
        // Only the copy is made under the lock, so the search does not hold up the reader.
        const std::lock_guard<std::mutex> lock(textLock_);
        text = text_;
    }
    return ContainsKnownSentence(text, decoder_.MultiGnss());
}

bool GPSReceiver::StartThread(std::thread& thread, StopFlag& stop, void (GPSReceiver::*loop)())
{
    // Must come before the thread starts: the flag is initially set, and a loop that saw it set
    // would end immediately.
    stop.Clear();
    if (StartWorker(thread, [this, loop] { (this->*loop)(); }))
        return true;
    stop.Set();
    return false;
}

void GPSReceiver::StopThread(std::thread& thread, StopFlag& stop)
{
    stop.Set();
    if (thread.joinable())
        thread.join();
}

void GPSReceiver::StopThreads()
{
    StopThread(fixThread_, fixStop_);
    StopThread(satelliteThread_, satelliteStop_);
    StopThread(reader_, readerStop_);
}

void GPSReceiver::ReaderLoop()
{
    // Counting from 1, the first round comes after ten sleeps; the reset to 0 then puts eleven
    // sleeps between rounds. With the default tick that is about 1.0 s, then 1.1 s plus the work
    // itself.
    for (int iteration = 1; !readerStop_.IsSet(); ++iteration) {
        if (iteration == kTicksPerRound) {
            iteration = 0;
            ReadChunk();
            RoundDone(Round::Read);
        }
        readerStop_.Sleep(tick_);
    }
}

void GPSReceiver::ReadChunk()
{
    std::string chunk;
    char buffer[kReadBufferSize];
    // The limit is tested before each read, so a chunk can exceed it by less than one buffer.
    while (chunk.size() < kMaxRoundBytes && port_.BytesWaiting() > 0) {
        const int count = port_.Read(buffer, kReadBufferSize);
        if (count <= 0)
            break;
        chunk.append(buffer, static_cast<std::size_t>(count));
    }
    // Taken only after the port has been drained, so slow reads block nobody. A silent round still
    // empties text_, but queues nothing.
    const std::lock_guard<std::mutex> lock(textLock_);
    // The watchdog, like the decoder, skips zero bytes.
    text_.clear();
    std::remove_copy(chunk.begin(), chunk.end(), std::back_inserter(text_), '\0');
    if (!chunk.empty()) {
        fixPending_.push_back(chunk);
        satellitePending_.push_back(std::move(chunk));
    }
}

// Swapping leaves the queue empty and keeps the lock brief; the caller decodes its chunks without
// holding it.
std::vector<std::string> GPSReceiver::TakePending(std::vector<std::string>& pending)
{
    std::vector<std::string> chunks;
    const std::lock_guard<std::mutex> lock(textLock_);
    chunks.swap(pending);
    return chunks;
}

void GPSReceiver::RoundDone(Round round) const
{
    if (roundHook_)
        roundHook_(round);
}

void GPSReceiver::FixLoop()
{
    for (int iteration = 1; !fixStop_.IsSet(); ++iteration) {
        if (iteration == kTicksPerRound) {
            iteration = 0;
            for (const std::string& chunk : TakePending(fixPending_))
                decoder_.RunFixPass(chunk);
            RoundDone(Round::Fix);
        }
        fixStop_.Sleep(tick_);
    }
}

void GPSReceiver::SatelliteLoop()
{
    for (int iteration = 1; !satelliteStop_.IsSet(); ++iteration) {
        if (iteration == kTicksPerRound) {
            iteration = 0;
            for (const std::string& chunk : TakePending(satellitePending_))
                decoder_.RunSatellitePass(chunk);
            RoundDone(Round::Satellites);
        }
        satelliteStop_.Sleep(tick_);
    }
}
