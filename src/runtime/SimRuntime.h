#pragma once

#include <array>
#include <functional>
#include <memory>

#include "platform/Runtime.h"

namespace quarrow {

/** A runtime in virtual time with deterministic scheduling, for tests and the simulated Mac.

    Every serial queue (the main queue included) runs on a thread of its own, and each global-queue task on a pooled
    thread, but only one of them runs at a time: the one holding the baton. The driver (the thread that calls
    `runUntilIdle`, `advance` or `runUntil`, normally the test) hands the baton to the runnable item with the smallest
    (due time, sequence number) and takes it back when that item finishes its task, sleeps or waits for a lock. Every
    task submission, sleep and lock hand-over draws the next number of one global sequence, so items due at the same
    moment run in the order they were scheduled, and two runs of the same program interleave identically.

    Time moves only on the driver, and only to the next deadline once nothing is runnable at the current moment:
    code that sleeps in a loop ("poll every 10 ms until a deadline") runs unchanged and at once. Virtual time starts
    at one hour past the monotonic epoch; the wall clock starts at 2024-01-01 00:00:00 UTC and moves with it.

    A task that lets an exception escape does not stop its queue: the exception is rethrown on the driver by the
    call that was running the simulation. Queue priorities are ignored.

    The driver methods must not be called from a task of this runtime (they throw std::logic_error). On the driver,
    `clock().sleepFor` advances the simulation, and a contended `Lock::lock` runs it until the lock is free. */
class SimRuntime final : public Runtime {
public:
    SimRuntime();
    /** Drops every pending task and ends every simulated thread: a task parked in a sleep or a contended lock is
        unwound (its destructors run, one thread at a time). Must run on the driver. */
    ~SimRuntime() override;
    SimRuntime(const SimRuntime&) = delete;
    SimRuntime& operator=(const SimRuntime&) = delete;

    Clock& clock() override;
    Queue& mainQueue() override;
    /// Whether the caller is the simulated thread of the main queue.
    bool isMainThread() const override;
    /// A serial queue on its own simulated thread. Destroying the last handle drops its pending tasks.
    std::shared_ptr<Queue> makeQueue(std::string label, QueuePriority priority) override;
    Queue& globalQueue(QueuePriority priority) override;
    std::unique_ptr<Timer> makeTimer(
        Queue& queue, Duration interval, bool repeats, std::function<void()> fire) override;
    std::unique_ptr<Lock> makeLock() override;

    /// Runs everything runnable at the current moment, including what it submits for now; time does not move.
    void runUntilIdle();
    /// Runs everything due up to `now() + d`, moving time deadline by deadline, then sets the time to `now() + d`.
    void advance(Duration d);
    /** Like `advance(limit)`, but checks `predicate` on the driver before the first step and after each one, and
        stops as soon as it holds, leaving time where it is. Returns whether it held. */
    bool runUntil(const std::function<bool()>& predicate, Duration limit);
    /// The virtual monotonic time.
    MonotonicTime now() const;
    /// Sets the wall clock to `time` at the current moment; it keeps moving with virtual time.
    void setWallTime(WallTime time);

private:
    class Scheduler;

    std::shared_ptr<Scheduler> scheduler;
    std::unique_ptr<Clock> simClock;
    std::shared_ptr<Queue> main;
    /// The main queue's serial, to know its simulated thread.
    std::shared_ptr<const void> mainSerial;
    std::array<std::unique_ptr<Queue>, 4> globals;
};

} // namespace quarrow
