/*
 * Speaks prompts through espeak-ng on one worker thread shared by all prompters, and logs each
 * prompt. A prompt is logged first, then queued with its log index; the worker speaks it and
 * reports back through spoken(), which fills in the duration. Without an audio device the text is
 * still synthesised, silently, and its length counted. The worker's mutex guards the queue and its
 * counters, each prompter's own mutex guards its log, and neither is held while the other is
 * taken.
 */
#include "keldamap/control/VoicePrompter.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <espeak-ng/speak_lib.h>
#include <thread>

namespace kelda {
namespace {

// Looks for signs of a sound server or card without opening one.
bool HasAudioDevice()
{
#ifdef _WIN32
    return true;
#else
    if (std::getenv("PULSE_SERVER"))
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const QString dir = QString::fromLocal8Bit(runtime);
        if (QFileInfo::exists(dir + QStringLiteral("/pulse/native")) ||
            QFileInfo::exists(dir + QStringLiteral("/pipewire-0")))
            return true;
    }
    // The System filter is what makes QDir list device files.
    const QStringList pcm =
        QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcm*")}, QDir::System);
    return !pcm.isEmpty();
#endif
}

// Runs inside espeak_Synth on the worker thread; user_data is the sample counter that run() passed
// in. Returning 0 lets the synthesis go on.
int SamplesCallback(short*, int samples, espeak_EVENT* events)
{
    // Silent synthesis: count what would have been played.
    if (events && events->user_data)
        *static_cast<long*>(events->user_data) += samples;
    return 0;
}

} // namespace

class VoiceWorker
{
public:
    // Volume and speed are copied at submission, so later settings do not touch prompts already
    // queued.
    struct Job
    {
        VoicePrompter* owner;
        std::size_t entry;
        QByteArray utf8;
        int volume;
        int speed;
    };

    VoiceWorker() : audible_(HasAudioDevice()), thread_([this] { run(); }) {}

    bool audible() const { return audible_; }

    // An interrupting job drops the waiting jobs of all prompters, not just its owner's, and asks
    // the running one to stop.
    void submit(Job job, bool interrupt)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (interrupt) {
                // Only the queued jobs are taken off; the running one still counts itself off at
                // its end.
                pending_ -= int(queue_.size());
                queue_.clear();
                cancel_ = true;
            }
            queue_.push_back(std::move(job));
            ++pending_;
        }
        wake_.notify_all();
    }

    // Drops the jobs of a prompter that goes away and waits until none of its jobs runs.
    void forget(VoicePrompter* owner)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto before = queue_.size();
        queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                    [&](const Job& j) { return j.owner == owner; }),
                     queue_.end());
        pending_ -= int(before - queue_.size());
        // The running job is not cancelled, so this can block until its prompt has been spoken.
        idle_.wait(lock, [&] { return current_ != owner; });
    }

    // Waits for the jobs of all prompters; false when the time runs out first.
    bool waitUntilIdle(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return pending_ == 0; });
    }

private:
    // All espeak-ng calls are made on this thread. If the engine fails to start, jobs still pass
    // through unspoken, so that waiting callers are released.
    void run()
    {
        const espeak_AUDIO_OUTPUT output =
            audible_ ? AUDIO_OUTPUT_PLAYBACK : AUDIO_OUTPUT_SYNCHRONOUS;
        const int rate = espeak_Initialize(output, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
        bool ready = rate > 0;
        // Falls back to the plain "cmn" voice when the pinyin one cannot be set.
        if (ready && espeak_SetVoiceByName("cmn-latn-pinyin") != EE_OK)
            ready = espeak_SetVoiceByName("cmn") == EE_OK;
        if (ready && !audible_)
            espeak_SetSynthCallback(SamplesCallback);

        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !queue_.empty(); });
            Job job = std::move(queue_.front());
            queue_.pop_front();
            current_ = job.owner;
            // Reset under the same lock that takes the job, so an interrupt meant for the previous
            // prompt does not cut off this one, while a later one does.
            cancel_ = false;
            lock.unlock();

            long samples = 0;
            int audioMs = 0;
            if (ready) {
                // Volume 0 to 9 becomes 0 to 200, with 5 giving 111; speed 0 to 9 becomes 110 to
                // 335 words a minute.
                espeak_SetParameter(espeakVOLUME, job.volume * 200 / 9, 0);
                espeak_SetParameter(espeakRATE, 110 + 25 * job.speed, 0);
                // The size takes in the closing zero byte. Played aloud, this returns before the
                // speech ends; silently, it returns with samples complete.
                espeak_Synth(job.utf8.constData(), std::size_t(job.utf8.size()) + 1, 0,
                             POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &samples);
                if (audible_)
                    waitForSpeech();
                // At a rate of 22050, 44100 samples give 2000 ms. Audible prompts report 0, as no
                // callback counts for them.
                audioMs = audible_ ? 0 : int(samples * 1000 / rate);
            }
            // Called without the worker's lock but while current_ still names the owner, so
            // forget() keeps the prompter alive until this returns.
            job.owner->spoken(job.entry, audioMs);

            lock.lock();
            current_ = nullptr;
            --pending_;
            idle_.notify_all();
        }
    }

    // Playback runs asynchronously inside espeak-ng: poll so that an interrupting prompt can
    // cut it off.
    void waitForSpeech()
    {
        // The lock is held only for the check, so submit() can set cancel_ between polls; an
        // interrupt is noticed after about 20 ms.
        while (espeak_IsPlaying()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (cancel_) {
                    espeak_Cancel();
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const bool audible_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    VoicePrompter* current_ = nullptr;
    // Jobs queued plus the one running; zero means idle.
    int pending_ = 0;
    bool cancel_ = false;
    std::thread thread_; // last: starts once the members above exist
};

// espeak-ng is one engine per process, and espeak-ng 1.51 can hang in espeak_Terminate: one
// worker serves every prompter and lives as long as the process (it is never destroyed, the
// thread ends with the process).
VoiceWorker& Worker()
{
    static VoiceWorker* worker = new VoiceWorker;
    return *worker;
}

VoicePrompter::VoicePrompter() : worker_(&Worker()) {}

// The worker holds plain pointers to this object, so they must be gone before its members are.
VoicePrompter::~VoicePrompter()
{
    worker_->forget(this);
}

void VoicePrompter::speak(const QString& text, bool interrupt)
{
    std::size_t entry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entry = log_.size();
        // The -1 stands until the worker reports, and stays if the prompt is dropped from the
        // queue.
        log_.push_back({text, interrupt, QDateTime::currentMSecsSinceEpoch(), volume_, speed_, -1});
    }
    worker_->submit({this, entry, text.toUtf8(), volume_, speed_}, interrupt);
}

void VoicePrompter::setVolume(int volume)
{
    volume_ = std::clamp(volume, 0, 9);
}
void VoicePrompter::setSpeed(int speed)
{
    speed_ = std::clamp(speed, 0, 9);
}

std::vector<VoicePrompter::Entry> VoicePrompter::log() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

bool VoicePrompter::audible() const
{
    return worker_->audible();
}

bool VoicePrompter::waitUntilIdle(int timeoutMs) const
{
    return worker_->waitUntilIdle(timeoutMs);
}

// Runs on the worker thread, hence the lock.
void VoicePrompter::spoken(std::size_t entry, int audioMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (entry < log_.size())
        log_[entry].audioMs = audioMs;
}

} // namespace kelda
