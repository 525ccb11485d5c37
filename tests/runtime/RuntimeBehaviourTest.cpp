// The behaviour both runtimes promise, checked on each through a small driver: the simulated runtime in virtual time
// with the durations the program uses, the real one with short durations and generous timeouts.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TraceLog.h"
#include "runtime/RealRuntime.h"
#include "runtime/SimRuntime.h"

namespace quarrow {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::string>;

// Gives the typed tests one interface to the simulation. SimDriver and RealDriver have the same
// members, so a test body compiles for either.
struct SimDriver {
    static constexpr const char* name = "Sim";
    /// One step of the test programs below.
    static constexpr Duration unit = 100ms;
    /// How long a wait may take before the test fails.
    static constexpr Duration patience = 60s;
    SimRuntime runtime;
    // Limits are virtual time here, so even a full 60 s of patience does not have to be waited out
    // for real.
    bool runUntil(const std::function<bool()>& done, Duration limit) { return runtime.runUntil(done, limit); }
};

struct RealDriver {
    static constexpr const char* name = "Real";
    // Short because these tests really sleep: 15 units take 300 ms here, against 1.5 s of virtual
    // time in the simulation.
    static constexpr Duration unit = 20ms;
    // A bound for slow machines only; a passing wait returns as soon as its predicate holds.
    static constexpr Duration patience = 20s;
    RealRuntime runtime;
    bool runUntil(const std::function<bool()>& done, Duration limit) { return runtime.runMainLoopUntil(done, limit); }
};

// Fixture instantiated once for each driver. Test bodies reach its members through `this->`
// because the base class depends on the driver type.
template <class Driver> class RuntimeBehaviour : public ::testing::Test {
protected:
    static constexpr Duration unit = Driver::unit;

    Runtime& runtime() { return driver.runtime; }
    Clock& clock() { return driver.runtime.clock(); }
    // True if the predicate held within the driver's patience. Tasks make progress while this
    // runs, main queue tasks included.
    bool waitFor(const std::function<bool()>& done) { return driver.runUntil(done, Driver::patience); }
    // The predicate never holds, so the driver keeps running tasks until the whole of `d` has
    // passed.
    void runFor(Duration d)
    {
        driver.runUntil([] { return false; }, d);
    }

    // Declared before the driver, so tasks still running while the runtime shuts down can use it.
    test::TraceLog trace;
    Driver driver;
};

// Names the two instantiations Sim and Real in test output instead of 0 and 1.
struct DriverNames {
    template <class Driver> static std::string GetName(int) { return Driver::name; }
};

using Drivers = ::testing::Types<SimDriver, RealDriver>;
TYPED_TEST_SUITE(RuntimeBehaviour, Drivers, DriverNames);

TYPED_TEST(RuntimeBehaviour, PollingQueueAndMainQueueTimerInterleave)
{
    const Duration unit = this->unit;
    auto poller = this->runtime().makeQueue("poller", QueuePriority::utility);
    const MonotonicTime start = this->clock().now();
    // Fifteen units leave a wide gap after the timer, which is due at five. On real threads that
    // is 300 ms against 100 ms.
    const MonotonicTime deadline = start + 15 * unit;
    // The poller keeps its own queue busy until the deadline, so the timer can fire on time only
    // if the main queue runs alongside it.
    poller->async([this, deadline, unit] {
        while (this->clock().now() < deadline)
            this->clock().sleepFor(unit / 10);
        this->trace.add("deadline reached");
    });
    auto timer
        = this->runtime().makeTimer(this->runtime().mainQueue(), 5 * unit, false, [this] { this->trace.add("timer"); });

    ASSERT_TRUE(this->waitFor([this] { return this->trace.size() == 2; }));
    EXPECT_EQ(this->trace.events(), (Events{"timer", "deadline reached"}));
    // A lower bound only, because real sleeps may overshoot.
    EXPECT_GE(this->clock().now() - start, 15 * unit);
}

TYPED_TEST(RuntimeBehaviour, TasksRunByDueTimeThenInSubmissionOrder)
{
    const Duration unit = this->unit;
    auto serial = this->runtime().makeQueue("serial", QueuePriority::userInitiated);
    // The serial queue and the main queue must follow the same ordering rule, so the same program
    // runs on both.
    for (Queue* queue : {serial.get(), &this->runtime().mainQueue()}) {
        SCOPED_TRACE(queue->label());
        // The trace is shared by both rounds; without this the second would start with six events
        // already in it.
        this->trace.clear();
        queue->asyncAfter(10 * unit, [this] { this->trace.add("later 1"); });
        queue->asyncAfter(5 * unit, [this] { this->trace.add("soon"); });
        queue->async([this] { this->trace.add("now 1"); });
        queue->asyncAfter(10 * unit, [this] { this->trace.add("later 2"); });
        queue->async([this] { this->trace.add("now 2"); });
        // A negative delay means due now. The task still goes behind "now 2", which was submitted
        // earlier, and does not jump ahead.
        queue->asyncAfter(-unit, [this] { this->trace.add("now 3"); });

        // Due times come first: three tasks at once, one at 5 units, two at 10. Ties follow
        // submission, so "later 1" precedes "later 2".
        ASSERT_TRUE(this->waitFor([this] { return this->trace.size() == 6; }));
        EXPECT_EQ(this->trace.events(), (Events{"now 1", "now 2", "now 3", "soon", "later 1", "later 2"}));
    }
}

TYPED_TEST(RuntimeBehaviour, OnlyMainQueueTasksRunOnTheMainThread)
{
    auto serial = this->runtime().makeQueue("serial", QueuePriority::utility);
    // Builds a task that records where it was queued and whether it ran on the main thread. The
    // check happens when the task runs, not when it is made.
    const auto note = [this](const char* where) {
        return [this, where] {
            this->trace.add(std::string(where) + (this->runtime().isMainThread() ? " main" : " other"));
        };
    };
    this->runtime().mainQueue().async(note("main queue"));
    serial->async(note("serial queue"));
    this->runtime().globalQueue(QueuePriority::background).async(note("global queue"));
    this->runtime().mainQueue().asyncAfter(this->unit, note("main queue later"));

    ASSERT_TRUE(this->waitFor([this] { return this->trace.size() == 4; }));
    // Tasks on different queues have no fixed order among themselves, so only the set of events is
    // compared.
    EXPECT_THAT(this->trace.events(),
        ::testing::UnorderedElementsAre(
            "main queue main", "serial queue other", "global queue other", "main queue later main"));
}

TYPED_TEST(RuntimeBehaviour, RepeatingTimerDestroyedInsideItsOwnCallbackStops)
{
    auto firings = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<Timer> timer;
    // The callback captures the timer by reference so that it can destroy it while it is firing.
    // Nothing in the callback uses the timer after that.
    timer = this->runtime().makeTimer(this->runtime().mainQueue(), this->unit, true, [&timer, firings] {
        if (++*firings == 3)
            timer.reset();
    });

    ASSERT_TRUE(this->waitFor([&] { return *firings == 3; }));
    EXPECT_EQ(timer, nullptr);
    // Five more intervals would bring further firings to light if the timer had survived.
    this->runFor(5 * this->unit);
    EXPECT_EQ(*firings, 3);
}

TYPED_TEST(RuntimeBehaviour, CancelledTimersStartNoFurtherFiring)
{
    struct Counts {
        std::atomic<int> repeating{0};
        std::atomic<int> oneShot{0};
        std::atomic<int> cancelled{0};
    };
    // Held by shared_ptr so that a firing still under way when the test returns has valid counters
    // to write to.
    auto counts = std::make_shared<Counts>();
    auto queue = this->runtime().makeQueue("timers", QueuePriority::utility);
    auto every = this->runtime().makeTimer(*queue, this->unit, true, [counts] { ++counts->repeating; });
    auto once = this->runtime().makeTimer(*queue, 2 * this->unit, false, [counts] { ++counts->oneShot; });
    auto never = this->runtime().makeTimer(*queue, 2 * this->unit, false, [counts] { ++counts->cancelled; });
    // Cancelled well before its two-unit delay is over, so its counter must stay at zero.
    never->cancel();
    EXPECT_FALSE(never->isValid());
    EXPECT_TRUE(once->isValid());

    // Three repeats and a two-unit one-shot on the same queue: the single firing must not disturb
    // the repeating timer.
    ASSERT_TRUE(this->waitFor([&] { return counts->repeating >= 3 && counts->oneShot == 1; }));
    // A one-shot timer becomes invalid by firing, without a call to cancel(), while the repeating
    // one stays valid.
    EXPECT_FALSE(once->isValid());
    EXPECT_TRUE(every->isValid());
    every->cancel();
    EXPECT_FALSE(every->isValid());
    // A firing that had already begun on the timer's queue may still finish.
    const int atCancel = counts->repeating;
    // The extra time also shows that the one-shot timer does not fire again.
    this->runFor(5 * this->unit);
    EXPECT_LE(counts->repeating, atCancel + 1);
    EXPECT_EQ(counts->oneShot, 1);
    EXPECT_EQ(counts->cancelled, 0);
}

TYPED_TEST(RuntimeBehaviour, LockExcludesAcrossQueuesThatSleepWhileHoldingIt)
{
    // `inside` counts the tasks currently between lock and unlock, `overlaps` the times another
    // was already there, and `passes` the completed rounds.
    struct Shared {
        std::unique_ptr<Lock> lock;
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        std::atomic<int> passes{0};
    };
    auto shared = std::make_shared<Shared>();
    shared->lock = this->runtime().makeLock();
    std::vector<std::shared_ptr<Queue>> queues;
    for (const char* label : {"a", "b", "c"}) {
        queues.push_back(this->runtime().makeQueue(label, QueuePriority::utility));
        // Captures the clock by reference and the shared state by shared_ptr, so the task does not
        // depend on this loop's variables.
        queues.back()->async([shared, &clock = this->clock(), unit = this->unit] {
            for (int pass = 0; pass < 4; ++pass) {
                std::lock_guard guard(*shared->lock);
                // Post-increment yields the count before this task entered; anything above zero
                // means that another task holds the lock too.
                if (shared->inside++ > 0)
                    ++shared->overlaps;
                // Sleeping with the lock held gives the other two queues time to ask for it, which
                // makes a broken lock show up.
                clock.sleepFor(unit / 5);
                --shared->inside;
                ++shared->passes;
            }
        });
    }

    // Three queues with four passes each make 12.
    ASSERT_TRUE(this->waitFor([&] { return shared->passes == 12; }));
    EXPECT_EQ(shared->overlaps, 0);
}

TYPED_TEST(RuntimeBehaviour, GlobalQueueRunsTasksSideBySide)
{
    auto partnerStarted = std::make_shared<std::atomic<bool>>(false);
    Queue& global = this->runtime().globalQueue(QueuePriority::userInitiated);
    // The wait is bounded: 1000 sleeps of a tenth of a unit are at least 100 units. A queue that
    // ran one task at a time would end in "first gave up" instead of hanging.
    global.async([this, partnerStarted] {
        // Waits for the task submitted after it: a serial queue would never get there.
        for (int i = 0; i < 1000 && !*partnerStarted; ++i)
            this->clock().sleepFor(this->unit / 10);
        this->trace.add(*partnerStarted ? "first saw its partner" : "first gave up");
    });
    global.async([this, partnerStarted] {
        *partnerStarted = true;
        this->trace.add("partner started");
    });

    ASSERT_TRUE(this->waitFor([this] { return this->trace.size() == 2; }));
    EXPECT_EQ(this->trace.events(), (Events{"partner started", "first saw its partner"}));
}

TYPED_TEST(RuntimeBehaviour, RunUntilReportsWhetherThePredicateHeldWithinTheLimit)
{
    // The predicate never holds, so the call must use up the whole limit and then report false.
    const MonotonicTime start = this->clock().now();
    EXPECT_FALSE(this->driver.runUntil([] { return false; }, 3 * this->unit));
    EXPECT_GE(this->clock().now() - start, 3 * this->unit);

    // Due after two units, far within the patience, so this wait ends early and reports true.
    this->runtime().mainQueue().asyncAfter(2 * this->unit, [this] { this->trace.add("due"); });
    EXPECT_TRUE(this->waitFor([this] { return this->trace.size() == 1; }));
}

TYPED_TEST(RuntimeBehaviour, ExceptionEscapingATaskReachesTheDriverAndTheQueueGoesOn)
{
    auto queue = this->runtime().makeQueue("failing", QueuePriority::utility);
    queue->async([] { throw std::runtime_error("boom"); });
    // The predicate never holds, so the wait can end early only through the exception thrown by
    // the task, which must arrive with type and message intact.
    EXPECT_THAT([this] { this->waitFor([] { return false; }); },
        ::testing::ThrowsMessage<std::runtime_error>(::testing::StrEq("boom")));

    // The failed task must not take its queue down with it: the same queue still accepts and runs
    // work.
    queue->async([this] { this->trace.add("still serving"); });
    EXPECT_TRUE(this->waitFor([this] { return this->trace.size() == 1; }));
}

TYPED_TEST(RuntimeBehaviour, DestroyingAQueueDropsItsPendingTasksAndTheRunningOneFinishes)
{
    // Held only by the pending task once the test lets go of it, so `watch` tells when that task's
    // closure is destroyed.
    auto capture = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = capture;
    auto isDropped = std::make_shared<std::atomic<bool>>(false);
    auto queue = this->runtime().makeQueue("short-lived", QueuePriority::utility);
    // Keeps the serial queue occupied until the flag is set, with the same limit of 1000 short
    // sleeps so that a failure cannot hang it.
    queue->async([this, isDropped] {
        this->trace.add("running");
        for (int i = 0; i < 1000 && !*isDropped; ++i)
            this->clock().sleepFor(this->unit / 10);
        this->trace.add("finished");
    });
    // Stuck behind the running task, so it is still pending when the queue is dropped.
    queue->async([this, capture] { this->trace.add("pending task ran"); });
    capture.reset();
    // Makes sure the first task has begun; otherwise it would be pending as well and be dropped
    // with the other.
    ASSERT_TRUE(this->waitFor([this] { return this->trace.size() == 1; }));

    // The running task ends on its own; on threads, dropping the handle waits for it.
    *isDropped = true;
    queue.reset();
    EXPECT_TRUE(watch.expired()) << "the dropped task's captures are released at once";
    // In the simulation the task may still be asleep at this point and needs time to move before
    // it sees the flag and finishes.
    ASSERT_TRUE(this->waitFor([this] { return this->trace.size() == 2; }));
    // Leaves time for the dropped task to run by mistake before the trace is compared.
    this->runFor(3 * this->unit);
    EXPECT_EQ(this->trace.events(), (Events{"running", "finished"}));
}

} // namespace
} // namespace quarrow
