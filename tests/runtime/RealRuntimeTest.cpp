/*
 * Checks the parts of RealRuntime that depend on real threads and on its main loop: stopping the
 * loop, replacing it with a supplied queue, and shutting down. Tasks on other threads report
 * through shared atomics, and the test waits for them with runMainLoopUntil or by polling the
 * clock. Where the order of shutdown matters, a test first waits until its task has started,
 * because a task still pending would be dropped rather than finished.
 */
#include "runtime/RealRuntime.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quarrow {
namespace {

using namespace std::chrono_literals;

struct StopCase {
    const char* name;
    // Receives the runtime and a serial queue, so that a row can request the stop from the main
    // queue, from another thread or directly.
    std::function<void(RealRuntime&, Queue& serial)> requestStop;
    // False only for a stop requested before the loop starts: the loop then returns without
    // running even the task already queued.
    bool runsTheTaskQueuedBefore;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
    // raw bytes.
    friend void PrintTo(const StopCase& row, std::ostream* out) { *out << row.name; }
};

class RealRuntimeStop : public ::testing::TestWithParam<StopCase> { };

TEST_P(RealRuntimeStop, EndsTheMainLoopAfterItsTasksSoFar)
{
    RealRuntime runtime;
    auto serial = runtime.makeQueue("serial", QueuePriority::utility);
    bool ranFirst = false;
    // Queued before the stop request in every row, so the row's flag tells whether it gets to run.
    runtime.mainQueue().async([&] { ranFirst = true; });
    GetParam().requestStop(runtime, *serial);
    runtime.runMainLoop();
    EXPECT_EQ(ranFirst, GetParam().runsTheTaskQueuedBefore);
}

INSTANTIATE_TEST_SUITE_P(, RealRuntimeStop,
    ::testing::Values(
        StopCase{"FromAMainQueueTask",
            [](RealRuntime& runtime, Queue&) { runtime.mainQueue().async([&] { runtime.stopMainLoop(); }); }, true},
        StopCase{"FromAnotherQueue",
            [](RealRuntime& runtime, Queue& serial) { serial.asyncAfter(20ms, [&] { runtime.stopMainLoop(); }); },
            true},
        StopCase{"BeforeTheLoopRuns", [](RealRuntime& runtime, Queue&) { runtime.stopMainLoop(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

/// A main queue as a front end would supply it: it only records what it is given.
class RecordingQueue final : public Queue {
public:
    // Tasks are stored and not run, so nothing given to this queue executes during the test.
    const std::string& label() const override { return name; }
    void async(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void asyncAfter(Duration, std::function<void()> task) override { tasks.push_back(std::move(task)); }

    std::vector<std::function<void()>> tasks;

private:
    std::string name = "front end";
};

TEST(RealRuntime, SuppliedMainQueueReplacesTheOwnLoop)
{
    auto frontEnd = std::make_shared<RecordingQueue>();
    RealRuntime runtime(frontEnd);
    // The runtime must hand out the supplied object itself, not a wrapper around it.
    EXPECT_EQ(&runtime.mainQueue(), frontEnd.get());
    // With a supplied queue there is no loop of its own to run, so asking for it is a logic error.
    EXPECT_THROW(runtime.runMainLoop(), std::logic_error);

    // Without the own loop, an exception that escapes a task waits to be taken.
    auto serial = runtime.makeQueue("failing", QueuePriority::utility);
    serial->async([] { throw std::runtime_error("boom"); });
    std::exception_ptr failure;
    // The task throws on another thread at an unknown moment. Up to 10'000 polls of 1 ms each
    // allow it at least ten seconds before the test fails.
    for (int i = 0; i < 10'000 && !failure; ++i) {
        runtime.clock().sleepFor(1ms);
        failure = runtime.takeUncaughtException();
    }
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
    // Taking the exception also clears it, so a second call has nothing to return.
    EXPECT_FALSE(runtime.takeUncaughtException());
}

TEST(RealRuntime, DestructionDropsPendingTasksAndFinishesRunningOnes)
{
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto pending = std::make_shared<int>(0);
    // Expires once the last closure holding `pending` is destroyed, which shows that the tasks
    // were dropped and not just left unrun.
    const std::weak_ptr<int> pendingWatch = pending;
    {
        RealRuntime runtime;
        auto serial = runtime.makeQueue("serial", QueuePriority::utility);
        serial->async([&runtime, started, finished] {
            *started = true;
            runtime.clock().sleepFor(50ms);
            *finished = true;
        });
        // One hour is far beyond the length of the test, so these three tasks can only go away by
        // being dropped, each from a different kind of queue.
        serial->asyncAfter(1h, [pending] {});
        runtime.globalQueue(QueuePriority::background).asyncAfter(1h, [pending] {});
        runtime.mainQueue().asyncAfter(1h, [pending] {});
        // From here on the three closures are the only owners of the value.
        pending.reset();
        // Destruction has to meet a task that is already running. The 50 ms sleep keeps it busy
        // while the block is left.
        ASSERT_TRUE(runtime.runMainLoopUntil([&] { return started->load(); }, 20s));
    }
    EXPECT_TRUE(*finished);
    EXPECT_TRUE(pendingWatch.expired());
}

TEST(RealRuntime, DroppingAQueueWaitsForItsRunningTaskUnlessThatTaskDropsIt)
{
    RealRuntime runtime;
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto serial = runtime.makeQueue("owned", QueuePriority::utility);
    serial->async([&runtime, started, finished] {
        *started = true;
        // Long enough for the reset below to happen while the task is still running.
        runtime.clock().sleepFor(50ms);
        *finished = true;
    });
    ASSERT_TRUE(runtime.runMainLoopUntil([&] { return started->load(); }, 20s));
    // Blocks until the running task has ended, so `finished` can be checked directly afterwards.
    serial.reset();
    EXPECT_TRUE(*finished) << "what the owner lent the task stays valid until the task is done";

    // A task holding the last handle drops it on the queue's own thread, which must not wait for itself.
    auto selfHeld = std::make_shared<std::shared_ptr<Queue>>(runtime.makeQueue("self-held", QueuePriority::utility));
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    (*selfHeld)->async([selfHeld, dropped]() mutable {
        // Moving the handle out of the shared box makes `last` its only owner, whether or not the
        // test has released its own reference to the box yet.
        auto last = std::move(*selfHeld);
        selfHeld.reset();
        // The queue is destroyed here, on its own thread. If this waited for the running task it
        // would never return, and `dropped` would stay false.
        last.reset();
        *dropped = true;
    });
    selfHeld.reset();
    EXPECT_TRUE(runtime.runMainLoopUntil([&] { return dropped->load(); }, 20s));
}

} // namespace
} // namespace quarrow
