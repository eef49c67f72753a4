#include "app/rendering/batch_runner.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/rendering/worker_pool.hpp"

namespace velmoria::app {
namespace {

using namespace std::chrono_literals;

std::atomic<int> threadsSeen{0};

// Counts the threads that ever ran a job: each new thread builds its own copy.
struct ThreadMark {
    ThreadMark() { ++threadsSeen; }
};

void touchThread() {
    thread_local ThreadMark mark;
    (void)mark;
}

TEST(BatchRunner, BatchesShareThePoolsThreadsInsteadOfStartingTheirOwn) {
    // Twenty batches of eight: threads of their own would be 7 new ones each.
    for (int b = 0; b < 20; ++b) {
        runBatch(
            64, 8,
            [](std::size_t) {
                touchThread();
                std::this_thread::sleep_for(200us);
            },
            [](std::size_t) {});
    }
    EXPECT_GT(threadsSeen.load(), 0);
    EXPECT_LE(threadsSeen.load(), static_cast<int>(WorkerPool::shared().maxThreads()) + 1);
    EXPECT_LE(WorkerPool::shared().threadCount(), WorkerPool::shared().maxThreads());
}

// Room while a thread may still start or one is idle; none while every thread is busy, or with no threads.
TEST(WorkerPool, HasRoomOnlyWhileATaskWouldStartAtOnce) {
    EXPECT_FALSE(WorkerPool(0).hasRoom());
    WorkerPool pool(1);
    EXPECT_TRUE(pool.hasRoom());
    std::atomic<bool> started{false}, release{false};
    pool.submit([&] {
        started = true;
        while (!release) std::this_thread::sleep_for(100us);
    });
    while (!started) std::this_thread::sleep_for(100us);
    EXPECT_FALSE(pool.hasRoom());
    release = true;
    for (int i = 0; i < 10000 && !pool.hasRoom(); ++i) std::this_thread::sleep_for(100us);
    EXPECT_TRUE(pool.hasRoom());
}

TEST(BatchRunner, BatchesInsideJobsFinishAndRunEveryInnerJobOnce) {
    // More outer jobs than workers, each waiting on an inner batch: with workers that only waited for
    // help this would hang.
    constexpr std::size_t outer = 40, inner = 6;
    std::vector<std::atomic<int>> runs(outer * inner);
    std::atomic<std::size_t> innerDone{0};
    runBatch(
        outer, 64,
        [&](std::size_t o) {
            runBatch(
                inner, 64,
                [&](std::size_t i) {
                    ++runs[o * inner + i];
                    std::this_thread::sleep_for(100us);
                },
                [&](std::size_t) { ++innerDone; });
        },
        [](std::size_t) {});
    EXPECT_EQ(innerDone.load(), outer * inner);
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
}

TEST(BatchRunner, DoneCallsNeverOverlapAndFollowTheirJob) {
    std::atomic<bool> inDone{false};
    std::atomic<int> overlaps{0};
    std::vector<std::atomic<int>> jobRan(300);
    std::vector<int> doneAfterJob(300, 0);
    runBatch(
        300, 16, [&](std::size_t i) { ++jobRan[i]; },
        [&](std::size_t i) {
            if (inDone.exchange(true)) ++overlaps;
            doneAfterJob[i] += jobRan[i].load();
            std::this_thread::sleep_for(10us);
            inDone = false;
        });
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(doneAfterJob, std::vector<int>(300, 1));
}

TEST(BatchRunner, StopEndsSchedulingAndWaitsForRunningJobs) {
    std::atomic<int> started{0}, finished{0};
    std::atomic<bool> stop{false};
    runBatch(
        1000, 8,
        [&](std::size_t) {
            if (++started == 20) stop = true;
            std::this_thread::sleep_for(1ms);
            ++finished;
        },
        [](std::size_t) {}, [&] { return stop.load(); });
    // Jobs already claimed when stop came finish; at most one more per thread.
    EXPECT_LT(started.load(), 20 + 8 + 1);
    EXPECT_EQ(finished.load(), started.load());
}

TEST(BatchRunner, AnEmptyBatchRunsNothing) {
    int runs = 0;
    runBatch(
        0, 8, [&](std::size_t) { ++runs; }, [&](std::size_t) { ++runs; });
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace velmoria::app
