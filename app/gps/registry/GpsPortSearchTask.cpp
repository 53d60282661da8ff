/*
 * Runs one port search at a time on a worker thread and turns its news into signals on the owner's
 * thread. The worker leaves the current rate and the final result under the lock, and a timer tick
 * takes them out and emits them. Start resets these fields before the thread exists, so it needs
 * no lock there.
 */
#include "gps/registry/GpsPortSearchTask.h"

#include "common/WorkerThread.h"

#include <QTimer>
#include <utility>

namespace {
constexpr int kCollectIntervalMs = 50;
} // namespace

GpsPortSearchTask::GpsPortSearchTask(QObject* parent)
    : QObject(parent), collector_(new QTimer(this))
{
    collector_->setInterval(kCollectIntervalMs);
    connect(collector_, &QTimer::timeout, this, &GpsPortSearchTask::Collect);
}

GpsPortSearchTask::~GpsPortSearchTask()
{
    cancel_ = true;
    Join();
}

void GpsPortSearchTask::Start(GpsPortSearchPlan plan)
{
    if (IsRunning())
        return;
    cancel_ = false;
    roundBaud_ = 0;
    result_.reset();
    shownBaud_ = 0;
    const bool started = StartWorker(worker_, [this, plan = std::move(plan)] {
        const auto roundStarted = [this](int baud) {
            const std::lock_guard<std::mutex> lock(lock_);
            roundBaud_ = baud;
        };
        GpsPortSearchResult result = GpsPortSearch::Run(plan, cancel_, roundStarted);
        const std::lock_guard<std::mutex> lock(lock_);
        result_ = std::move(result);
    });
    // Without a thread nothing is searched: the search ends as one that found nothing.
    if (!started)
        result_ = GpsPortSearchResult{};
    collector_->start();
}

void GpsPortSearchTask::Cancel()
{
    cancel_ = true;
}

void GpsPortSearchTask::Collect()
{
    int baud = 0;
    std::optional<GpsPortSearchResult> result;
    {
        const std::lock_guard<std::mutex> lock(lock_);
        baud = roundBaud_;
        result = std::move(result_);
        // A moved-from optional still holds a value, so it is emptied by hand.
        result_.reset();
    }
    // A round that begins and ends between two ticks is not announced, as the newer rate
    // overwrites it.
    if (baud != shownBaud_) {
        shownBaud_ = baud;
        emit RoundStarted(baud);
    }
    if (!result)
        return;
    collector_->stop();
    // Joined before the signal, so IsRunning is false in the slots and one of them can start the
    // next search.
    Join();
    emit Finished(*result);
}

void GpsPortSearchTask::Join()
{
    if (worker_.joinable())
        worker_.join();
}
