/*
 * Exercises FifoLock, whose acquire either posts the callback to the given executor with a Guard
 * when the lock is free or queues it inside the lock. Releasing a guard hands the lock straight to
 * the oldest waiter by posting that waiter's callback. FakeExecutor collects posted tasks for an
 * explicit run_posted, which keeps the ordering tests deterministic, while TestPool runs real
 * worker threads. The tests cover arrival order, hand-over, single release through moves and
 * assignment, release from another thread, waiters that occupy no thread, and mutual exclusion
 * under contention.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/locked.h"
#include "support/fake_desktop.h"
#include "worker_test_support.h"

namespace orvalis {
namespace {

using testing::FakeExecutor;
using testing::TestPool;

// Takes the lock and keeps the guard until the test lets it go.
struct Holder {
    // Kept in an optional so a test can release, move or reset the guard at a moment it chooses.
    std::optional<FifoLock::Guard> guard;
    void take(FifoLock& lock, FakeExecutor& executor) {
        lock.acquire(executor, [this](FifoLock::Guard got) { guard.emplace(std::move(got)); });
        // Running the posted callback stores the guard, so the lock is held once take returns.
        executor.run_posted();
    }
};

TEST(FifoLock, RunsAtOnceWhenFreeButAlwaysOnTheExecutor) {
    FifoLock lock;
    FakeExecutor executor;
    bool ran = false;
    lock.acquire(executor, [&](FifoLock::Guard guard) {
        ran = guard.holds();
    });
    EXPECT_FALSE(ran) << "acquire only posts";
    EXPECT_TRUE(lock.held());
    ASSERT_EQ(executor.posted.size(), 1u);
    executor.run_posted();
    EXPECT_TRUE(ran);
    // The guard is destroyed when the callback returns, which frees the lock because no one is
    // waiting.
    EXPECT_FALSE(lock.held()) << "the guard went out of scope";
}

TEST(FifoLock, ServesWaitersInArrivalOrderAndHandsTheLockStraightOn) {
    FifoLock lock;
    FakeExecutor executor;
    Holder holder;
    holder.take(lock, executor);
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        lock.acquire(executor, [&, i](FifoLock::Guard) { order.push_back(i); });
    }
    EXPECT_EQ(lock.waiting(), 5u);
    EXPECT_TRUE(executor.posted.empty()) << "waiters are queued in the lock, not on the executor";

    // Releasing posts waiter 0's callback; the lock stays held for it.
    holder.guard->release();
    EXPECT_TRUE(lock.held()) << "released to the first waiter, not freed";
    EXPECT_EQ(executor.posted.size(), 1u);
    // A newcomer between the hand-over and the first waiter's start queues behind everyone.
    lock.acquire(executor, [&](FifoLock::Guard) { order.push_back(99); });
    // All six entries appear after this one call, so tasks posted during run_posted also run. Each
    // guard passes the lock to the next waiter when its callback ends.
    executor.run_posted();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 99}));
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.waiting(), 0u);
}

TEST(FifoLock, GuardsReleaseExactlyOnce) {
    FifoLock lock;
    FakeExecutor executor;
    Holder first;
    first.take(lock, executor);
    int second_runs = 0;
    lock.acquire(executor, [&](FifoLock::Guard) { ++second_runs; });

    // The move leaves the source guard empty, so only moved can release.
    FifoLock::Guard moved = std::move(*first.guard);
    EXPECT_FALSE(first.guard->holds());
    first.guard->release();  // the emptied guard has nothing to release
    first.guard.reset();
    EXPECT_TRUE(executor.posted.empty());
    EXPECT_TRUE(moved.holds());
    moved.release();
    // The second release does nothing; second_runs being 1 shows a single hand-over.
    moved.release();
    executor.run_posted();
    EXPECT_EQ(second_runs, 1);
    EXPECT_FALSE(lock.held());

    // Assigning over a holding guard releases what it held.
    Holder third;
    third.take(lock, executor);
    FifoLock::Guard empty;
    EXPECT_FALSE(empty.holds());
    *third.guard = std::move(empty);
    EXPECT_FALSE(lock.held());
}

TEST(FifoLock, TheGuardCanTravelAcrossStepsAndThreads) {
    FifoLock lock;
    TestPool pool(2);
    std::atomic<int> step{0};
    std::atomic<bool> second_saw_first_done{false};
    std::promise<void> go;
    std::shared_future<void> released_later = go.get_future().share();

    lock.acquire(pool, [&](FifoLock::Guard guard) {
        step = 1;
        // The next step runs as another task and keeps the lock.
        auto held = std::make_shared<FifoLock::Guard>(std::move(guard));
        pool.post([&, held] {
            released_later.wait();
            step = 2;
            // Released from a thread that is neither the pool's nor the acquirer's.
            std::thread([guard = std::move(*held)]() mutable { guard.release(); }).join();
        });
    });
    lock.acquire(pool, [&](FifoLock::Guard) { second_saw_first_done = step.load() == 2; });
    while (step.load() != 1) std::this_thread::yield();
    EXPECT_EQ(lock.waiting(), 1u);
    go.set_value();
    pool.drain();
    EXPECT_TRUE(second_saw_first_done);
    EXPECT_FALSE(lock.held());
}

TEST(FifoLock, WaitersHoldNoThread) {
    FifoLock lock;
    TestPool pool(1);
    std::optional<FifoLock::Guard> holder;
    std::mutex holder_mutex;
    // The callback runs on the pool thread while the test thread later resets holder, so both
    // sides use holder_mutex.
    lock.acquire(pool, [&](FifoLock::Guard guard) {
        std::lock_guard guard_lock(holder_mutex);
        holder.emplace(std::move(guard));
    });
    pool.drain();

    std::vector<int> order;
    std::mutex order_mutex;
    for (int i = 0; i < 20; ++i) {
        lock.acquire(pool, [&, i](FifoLock::Guard) {
            std::lock_guard guard(order_mutex);
            order.push_back(i);
        });
    }
    EXPECT_EQ(lock.waiting(), 20u);
    // The pool's only thread is free for other work while twenty callers wait.
    std::atomic<bool> other_work{false};
    pool.post([&] { other_work = true; });
    pool.drain();
    EXPECT_TRUE(other_work);
    // Zero unfinished tasks shows that none of the twenty waiters is blocking a pool thread.
    EXPECT_EQ(pool.unfinished(), 0u);

    {
        std::lock_guard guard(holder_mutex);
        // Destroying the guard hands the lock to waiter 0, and each waiter then passes it on in
        // turn.
        holder.reset();
    }
    pool.drain();
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(lock.held());
}

// Four threads make 50 acquisitions each, 200 in all. inside rises above zero only if two
// callbacks overlap.
TEST(FifoLock, OneHolderAtATimeUnderContention) {
    FifoLock lock;
    TestPool pool(4);
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                lock.acquire(pool, [&](FifoLock::Guard) {
                    if (inside.fetch_add(1) != 0) ++overlaps;
                    std::this_thread::yield();
                    inside.fetch_sub(1);
                    ++finished;
                });
            }
        });
    }
    for (auto& caller : callers) caller.join();
    while (finished.load() != 200) std::this_thread::yield();
    pool.drain();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace orvalis
