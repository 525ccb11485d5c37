/*
 * Checks what only the simulation can promise: exact virtual times, repeatable traces and a fixed
 * order for events due at the same instant. The test thread is the driver: queues and timers only
 * collect work until it calls runUntilIdle, advance, runUntil or sleeps on the simulated clock.
 * These calls run due tasks, move time from one event to the next, and rethrow an exception that
 * escaped a task. In most tests tasks append to a plain vector, declared before the runtime so
 * that it outlives their threads.
 */
#include "runtime/SimRuntime.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/RealRuntime.h"

namespace quarrow {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::string>;

// Traces below are plain vectors written from several simulated threads: only one of them runs at a time, which
// ThreadSanitizer checks along the way.

/// Virtual time since `start`, as log lines print it.
std::string since(const SimRuntime& sim, MonotonicTime start)
{
    // Exact virtual times make this text exact too, so the traces can be compared as whole
    // strings.
    return durationText(sim.now() - start);
}

TEST(SimRuntime, PollingTowardADeadlineRunsInVirtualTimeAtOnce)
{
    Events trace;
    int polls = 0;
    SimRuntime sim;
    const MonotonicTime start = sim.now();
    auto poller = sim.makeQueue("poller", QueuePriority::utility);
    poller->async([&] {
        // Polls happen at 0, 10, ... 1490 ms, which makes 150. At 1500 ms the condition fails, so
        // the deadline is reached with no overshoot.
        while (sim.clock().now() < start + 1500ms) {
            ++polls;
            sim.clock().sleepFor(10ms);
        }
        trace.push_back("deadline reached at " + since(sim, start));
    });
    auto timer
        = sim.makeTimer(sim.mainQueue(), 500ms, false, [&] { trace.push_back("timer at " + since(sim, start)); });

    RealRuntime real; // only for its clock: the simulation must not take real time
    const MonotonicTime realStart = real.clock().now();
    // The 10 s limit is virtual. The call returns when both events are in, at 1.5 s.
    ASSERT_TRUE(sim.runUntil([&] { return trace.size() == 2; }, 10s));
    const Duration realElapsed = real.clock().now() - realStart;

    EXPECT_EQ(trace, (Events{"timer at 0.5 seconds", "deadline reached at 1.5 seconds"}));
    EXPECT_EQ(polls, 150);
    EXPECT_EQ(sim.now() - start, 1500ms);
    // Sleeping for real through the polled 1.5 seconds could not finish sooner; handing the baton takes milliseconds.
    EXPECT_LT(realElapsed, 1500ms) << durationText(realElapsed);
}

/// A program mixing serial queues, global tasks, a repeating timer, sleeps and a contended lock.
Events runTracedProgram()
{
    Events trace;
    SimRuntime sim;
    const MonotonicTime start = sim.now();
    // Stamps each event with virtual time, so that two runs must agree on timing as well as on
    // order.
    const auto note = [&](const std::string& event) { trace.push_back(since(sim, start) + " " + event); };
    const std::shared_ptr<Lock> lock = sim.makeLock();

    std::vector<std::shared_ptr<Queue>> queues;
    // Three serial queues with three tasks each compete for one lock. Tasks on one queue follow
    // each other, while the queues interleave.
    for (int q = 0; q < 3; ++q) {
        queues.push_back(sim.makeQueue("q" + std::to_string(q), QueuePriority::utility));
        for (int task = 0; task < 3; ++task) {
            queues.back()->async([&sim, &note, lock, q, task] {
                const std::string who = "q" + std::to_string(q) + "." + std::to_string(task);
                note(who + " begins");
                for (int step = 0; step < 3; ++step) {
                    std::lock_guard guard(*lock);
                    note(who + " holds the lock");
                    // Hold times differ by queue, 3, 6 and 9 ms, so the lock changes hands at
                    // uneven moments.
                    sim.clock().sleepFor(Duration(3ms) * (q + 1));
                }
                note(who + " ends");
            });
        }
    }
    for (int g = 0; g < 4; ++g) {
        // Starts at 0, 2, 4 and 6 ms with 5 ms of sleep each, so neighbouring global tasks
        // overlap: the second begins while the first still sleeps.
        sim.globalQueue(QueuePriority::background).asyncAfter(Duration(2ms) * g, [&sim, &note, g] {
            note("global " + std::to_string(g) + " begins");
            sim.clock().sleepFor(5ms);
            note("global " + std::to_string(g) + " ends");
        });
    }
    auto ticks = sim.makeTimer(sim.mainQueue(), 7ms, true, [&] { note("tick"); });
    // The lock lets one holder sleep at a time, so all holds add up to 9 × (3 + 6 + 9) = 162 ms.
    // Every task is therefore done before the locals it refers to go out of scope.
    sim.advance(1s);
    return trace;
}

TEST(SimRuntime, TwoRunsOfTheSameProgramGiveTheSameTrace)
{
    const Events first = runTracedProgram();
    // Guards against comparing two nearly empty traces. Nine queue tasks give 45 events, the
    // global tasks 8, and a tick every 7 ms about 142 more.
    ASSERT_GT(first.size(), 100u);
    // The second run uses a fresh runtime and fresh threads, so any influence of real thread
    // scheduling would show up as a difference.
    EXPECT_EQ(first, runTracedProgram());
}

// `order` is both the order in which the sources are scheduled and the order in which they must
// run.
struct OrderCase {
    const char* name;
    Events order;
    friend void PrintTo(const OrderCase& row, std::ostream* out) { *out << row.name; }
};

class SimEqualDeadlines : public ::testing::TestWithParam<OrderCase> { };

TEST_P(SimEqualDeadlines, RunInTheOrderTheyWereScheduled)
{
    Events trace;
    SimRuntime sim;
    // All five sources aim at this one instant, so only the order of scheduling can decide between
    // them.
    const MonotonicTime due = sim.now() + 1s;
    auto queue = sim.makeQueue("queue", QueuePriority::utility);
    auto sleeper = sim.makeQueue("sleeper", QueuePriority::utility);
    auto timerQueue = sim.makeQueue("timer", QueuePriority::utility);
    std::unique_ptr<Timer> timer;
    // Makes a task that appends the event. It copies the pointer to the text, which is a string
    // literal and outlives the task.
    const auto record = [&](const char* event) { return [&trace, event] { trace.push_back(event); }; };
    // Maps each name used in the rows to an action that schedules one event at `due` by a
    // different route: a queue, a sleeping thread, the main queue, a global queue or a timer.
    const std::map<std::string, std::function<void()>> schedule{
        {"queue", [&] { queue->asyncAfter(due - sim.now(), record("queue")); }},
        {"sleeper",
            [&] {
                sleeper->async([&] {
                    sim.clock().sleepUntil(due);
                    trace.push_back("sleeper");
                });
            }},
        {"main", [&] { sim.mainQueue().asyncAfter(due - sim.now(), record("main")); }},
        {"global", [&] { sim.globalQueue(QueuePriority::utility).asyncAfter(due - sim.now(), record("global")); }},
        {"timer", [&] { timer = sim.makeTimer(*timerQueue, due - sim.now(), false, record("timer")); }},
    };
    // Time stands still during this loop, so `due` stays one second ahead for each source. The
    // sleeper counts as scheduled only once its task has called sleepUntil, hence the run after
    // each step.
    for (const std::string& source : GetParam().order) {
        schedule.at(source)();
        sim.runUntilIdle(); // lets the sleeper start its sleep now
    }
    sim.advance(2s);
    EXPECT_EQ(trace, GetParam().order);
}

// The sleeper comes second, fourth and third in these rows, so its wake-up is compared with tasks
// scheduled both before and after it.
INSTANTIATE_TEST_SUITE_P(, SimEqualDeadlines,
    ::testing::Values(OrderCase{"QueueFirst", {"queue", "sleeper", "main", "global", "timer"}},
        OrderCase{"Reversed", {"timer", "global", "main", "sleeper", "queue"}},
        OrderCase{"SleeperInTheMiddle", {"main", "timer", "sleeper", "global", "queue"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimRuntime, DriverCallsMoveTimeExactly)
{
    Events trace;
    SimRuntime sim;
    const MonotonicTime start = sim.now();
    Queue& main = sim.mainQueue();
    const auto record = [&](const char* event) { return [&trace, event] { trace.push_back(event); }; };

    // Even one nanosecond ahead is the future, so runUntilIdle must leave this task alone.
    main.asyncAfter(1ns, record("after 1 ns"));
    sim.runUntilIdle();
    EXPECT_TRUE(trace.empty()) << "runUntilIdle never moves time";
    EXPECT_EQ(sim.now(), start);

    main.asyncAfter(1s, record("at 1 s"));
    // Together with the line above this pins the boundary: advance(1s) includes a task due exactly
    // at its end but not one due a nanosecond later.
    main.asyncAfter(1s + 1ns, record("just after 1 s"));
    sim.advance(1s);
    EXPECT_EQ(trace, (Events{"after 1 ns", "at 1 s"}));
    EXPECT_EQ(sim.now(), start + 1s);

    sim.clock().sleepFor(500ms); // on the driver, a sleep advances the simulation
    EXPECT_EQ(trace.back(), "just after 1 s");
    EXPECT_EQ(sim.now(), start + 1500ms);

    // Scheduled at 1.5 s, so both are due at 1.8 s.
    main.asyncAfter(300ms, record("first at 1.8 s"));
    main.asyncAfter(300ms, record("second at 1.8 s"));
    // The predicate is checked between tasks, even those due at the same instant: the call stops
    // after the first and leaves the second pending.
    EXPECT_TRUE(sim.runUntil([&] { return trace.back() == "first at 1.8 s"; }, 1s));
    EXPECT_EQ(sim.now(), start + 1800ms) << "time stays where the predicate held";

    // Runs the leftover task at 1.8 s, then spends the whole limit: 1.8 s + 1 s = 2.8 s.
    EXPECT_FALSE(sim.runUntil([] { return false; }, 1s));
    EXPECT_EQ(trace.back(), "second at 1.8 s");
    EXPECT_EQ(sim.now(), start + 2800ms);
}

TEST(SimRuntime, ContendedLockGoesToWaitersInArrivalOrder)
{
    Events trace;
    SimRuntime sim;
    const MonotonicTime start = sim.now();
    const std::shared_ptr<Lock> lock = sim.makeLock();
    auto holder = sim.makeQueue("holder", QueuePriority::utility);
    // Created and submitted ahead of `early`, yet it asks for the lock later, at 200 ms against
    // 100 ms. Only arrival at the lock can explain the expected order.
    auto late = sim.makeQueue("late", QueuePriority::utility);
    auto early = sim.makeQueue("early", QueuePriority::utility);
    holder->async([&, lock] {
        std::lock_guard guard(*lock);
        sim.clock().sleepFor(1s);
        // Recorded while the guard still holds the lock, so this line must come before that of the
        // next owner.
        trace.push_back("holder lets go at " + since(sim, start));
    });
    late->async([&, lock] {
        sim.clock().sleepFor(200ms);
        std::lock_guard guard(*lock);
        trace.push_back("late gets it at " + since(sim, start));
    });
    early->async([&, lock] {
        sim.clock().sleepFor(100ms);
        std::lock_guard guard(*lock);
        trace.push_back("early gets it at " + since(sim, start));
        // Keeps the lock from 1.0 s to 1.5 s, which is when `late` must get it.
        sim.clock().sleepFor(500ms);
    });
    sim.advance(5s);
    EXPECT_EQ(trace,
        (Events{"holder lets go at 1.0 seconds", "early gets it at 1.0 seconds", "late gets it at 1.5 seconds"}));

    // On the driver, a contended lock runs the simulation until the holder lets go.
    holder->async([&, lock] {
        std::lock_guard guard(*lock);
        sim.clock().sleepFor(2s);
    });
    // Lets the holder take the lock and begin its two-second sleep without moving time.
    sim.runUntilIdle();
    const MonotonicTime asked = sim.now();
    lock->lock();
    EXPECT_EQ(sim.now() - asked, 2s);
    // The driver already holds the lock, so waiting for it could never end; the call throws
    // instead.
    EXPECT_THROW(lock->lock(), std::logic_error) << "the lock is not recursive";
    // The failed second attempt leaves the first lock in place, so it takes exactly one unlock.
    lock->unlock();
}

// One way for the driver to run the simulation. Every such call has to pass on a task's exception.
struct DriverCall {
    const char* name;
    std::function<void(SimRuntime&)> run;
    friend void PrintTo(const DriverCall& row, std::ostream* out) { *out << row.name; }
};

class SimFailures : public ::testing::TestWithParam<DriverCall> { };

TEST_P(SimFailures, ExceptionEscapingATaskIsRethrownOnTheDriverOnce)
{
    SimRuntime sim;
    auto queue = sim.makeQueue("failing", QueuePriority::utility);
    // Nothing runs yet: the task throws only when the row's call drives the simulation.
    queue->async([] { throw std::runtime_error("boom"); });
    EXPECT_THAT([&] { GetParam().run(sim); }, ::testing::ThrowsMessage<std::runtime_error>(::testing::StrEq("boom")));
    // The exception was handed over above, so a later call must not throw it again.
    EXPECT_NO_THROW(sim.advance(1s));
}

INSTANTIATE_TEST_SUITE_P(, SimFailures,
    ::testing::Values(DriverCall{"RunUntilIdle", [](SimRuntime& sim) { sim.runUntilIdle(); }},
        DriverCall{"Advance", [](SimRuntime& sim) { sim.advance(1s); }},
        DriverCall{"RunUntil", [](SimRuntime& sim) { sim.runUntil([] { return false; }, 1s); }},
        DriverCall{"SleepOnTheDriver", [](SimRuntime& sim) { sim.clock().sleepFor(1s); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimRuntime, DrivingTheSimulationFromOneOfItsTasksIsRefused)
{
    SimRuntime sim;
    // The inner call throws inside the task, and that exception then escapes to the outer
    // runUntilIdle, where the next line expects it.
    sim.mainQueue().async([&] { sim.runUntilIdle(); });
    EXPECT_THROW(sim.runUntilIdle(), std::logic_error);
}

TEST(SimRuntime, DestructionUnwindsParkedThreadsAndDropsPendingTasks)
{
    Events trace;
    auto pending = std::make_shared<int>(0);
    const std::weak_ptr<int> pendingWatch = pending;
    // Records the moment its scope is left, including when the stack is unwound, so each task
    // leaves a trace of its cleanup even if it never completes.
    struct Mark {
        Events& trace;
        const char* name;
        ~Mark() { trace.push_back(std::string(name) + " unwound"); }
    };
    {
        SimRuntime sim;
        const std::shared_ptr<Lock> lock = sim.makeLock();
        auto sleeper = sim.makeQueue("sleeper", QueuePriority::utility);
        auto waiter = sim.makeQueue("waiter", QueuePriority::utility);
        // Takes the lock first and sleeps far beyond the one second simulated below, so it is
        // parked in its sleep when the runtime is destroyed.
        sleeper->async([&, lock] {
            Mark mark{trace, "sleeper"};
            std::lock_guard guard(*lock);
            sim.clock().sleepFor(24h);
            trace.push_back("sleeper woke");
        });
        waiter->async([&, lock] {
            Mark mark{trace, "waiter"};
            // Parked here because the sleeper has the lock. Unwinding the sleeper releases it, but
            // the waiter must not go on to take it, so "waiter got the lock" may not appear.
            std::lock_guard guard(*lock);
            trace.push_back("waiter got the lock");
        });
        sim.globalQueue(QueuePriority::utility).async([&] {
            Mark mark{trace, "global"};
            sim.clock().sleepFor(24h);
        });
        // Pending rather than parked: due after an hour, it is dropped without running, and its
        // capture goes with it.
        sim.mainQueue().asyncAfter(1h, [pending] {});
        pending.reset();
        // Brings the three tasks to their parking places: two asleep and one waiting for the lock.
        sim.advance(1s);
        EXPECT_TRUE(trace.empty());
    }
    // The "woke" and "got the lock" lines are absent, so the threads were unwound and not resumed.
    EXPECT_EQ(trace, (Events{"sleeper unwound", "waiter unwound", "global unwound"}));
    EXPECT_TRUE(pendingWatch.expired());
}

TEST(SimRuntime, WallClockMovesWithVirtualTime)
{
    SimRuntime sim;
    const WallTime noon = WallTime(std::chrono::sys_days(std::chrono::year(2025) / 3 / 14)) + 12h;
    // Sets only the starting point of the wall clock. From there it follows virtual time, so
    // advancing 90 s gives exactly noon + 90 s.
    sim.setWallTime(noon);
    sim.advance(90s);
    EXPECT_EQ(sim.clock().wallNow(), noon + 90s);
}

} // namespace
} // namespace quarrow
