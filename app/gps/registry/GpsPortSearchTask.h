#pragma once

#include "gps/registry/GpsPortSearch.h"

#include <QObject>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

class QTimer;

// Runs a GpsPortSearch on a worker thread and reports on the owner's thread,
// so the dialog that started it stays responsive. The worker leaves its news
// in fields under a lock, which a timer of the owner's thread collects.
// Destroying the task cancels the search and waits for the worker, which stops
// within a poll interval.
class GpsPortSearchTask : public QObject
{
    Q_OBJECT
public:
    explicit GpsPortSearchTask(QObject* parent = nullptr);
    ~GpsPortSearchTask() override;

    // Starts a search; ignored while one runs.
    void Start(GpsPortSearchPlan plan);
    // Stops the search; Finished follows with `cancelled` set.
    void Cancel();
    bool IsRunning() const { return worker_.joinable(); }

signals:
    void RoundStarted(int baud);
    void Finished(const GpsPortSearchResult& result);

private:
    void Collect();
    void Join();

    QTimer* collector_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;

    std::mutex lock_; // guards the two fields the worker writes
    int roundBaud_ = 0;
    std::optional<GpsPortSearchResult> result_;

    int shownBaud_ = 0;
};
