#include "common/WorkerThread.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

// Work whose hand-over to the thread fails as the system fails to start one: std::thread
// moves its callable before it creates the thread, and the error surfaces the same way.
struct Unstartable
{
    Unstartable() = default;
    Unstartable(Unstartable&&)
    {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    void operator()() const {}
};

} // namespace

TEST(WorkerThread, StartsTheWork)
{
    std::atomic<bool> ran{false};
    std::thread thread;
    ASSERT_TRUE(StartWorker(thread, [&ran] { ran = true; }));
    ASSERT_TRUE(thread.joinable());
    thread.join();
    EXPECT_TRUE(ran);
}

TEST(WorkerThread, AFailedStartIsReportedAndLeavesTheThreadUnstarted)
{
    std::thread thread;
    EXPECT_FALSE(StartWorker(thread, Unstartable{}));
    EXPECT_FALSE(thread.joinable());
}
