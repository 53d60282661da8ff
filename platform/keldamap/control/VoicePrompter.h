#pragma once

// Spoken prompts: espeak-ng's Mandarin voice on a background thread. Where the machine has no
// audio device the prompts are still synthesised (into nothing), so the voice works the same
// way everywhere; every prompt is also kept in a log that the control and the tests read.

#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kelda {

class VoiceWorker;

class VoicePrompter
{
public:
    struct Entry
    {
        QString text;
        bool interrupting = false;
        std::int64_t atMs = 0; // milliseconds since the epoch, when it was asked for
        int volume = 0;        // 0..9 when asked for
        int speed = 0;         // 0..9
        int audioMs = -1;      // length of the synthesised speech; -1 until it was spoken
    };

    VoicePrompter();
    ~VoicePrompter();
    VoicePrompter(const VoicePrompter&) = delete;
    VoicePrompter& operator=(const VoicePrompter&) = delete;

    // Queues the text; `interrupt` cuts off the prompt being spoken and drops the queue first.
    void speak(const QString& text, bool interrupt);
    void setVolume(int volume); // 0 (silent) .. 9
    void setSpeed(int speed);   // 0 (slow) .. 9 (fast)
    int volume() const { return volume_; }
    int speed() const { return speed_; }

    std::vector<Entry> log() const;
    // True when prompts go to an audio device rather than nowhere.
    bool audible() const;
    // Blocks until every queued prompt was spoken or `timeoutMs` passed; for tests and shutdown.
    bool waitUntilIdle(int timeoutMs) const;

private:
    friend class VoiceWorker;
    void spoken(std::size_t entry, int audioMs);

    VoiceWorker* worker_; // shared by every prompter, lives as long as the process
    mutable std::mutex mutex_;
    std::vector<Entry> log_;
    int volume_ = 7;
    int speed_ = 5;
};

} // namespace kelda
