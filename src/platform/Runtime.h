#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Duration.h"

namespace quarrow {

/** Monotonic and wall time, and blocking sleeps.

    A blocking sleep is allowed on any queue; under the simulated runtime it costs no real time. Nothing outside
    the runtime reads a system clock or sleeps a thread directly. */
class Clock {
public:
    virtual ~Clock() = default;
    /// Monotonic time; never goes backwards.
    virtual MonotonicTime now() const = 0;
    /// The wall clock.
    virtual WallTime wallNow() const = 0;
    /// Blocks the calling queue for `d` (returns at once for a non-positive duration).
    virtual void sleepFor(Duration d) = 0;
    /// Blocks the calling queue until the monotonic time `t` (returns at once when it has passed).
    virtual void sleepUntil(MonotonicTime t) = 0;
};

/// How urgent a queue's work is. Real runtimes map it to thread priorities; the simulated one ignores it.
enum class QueuePriority { background, utility, userInitiated, userInteractive };

/** A serial executor: tasks run one at a time, in the order they became due; tasks due at the same moment run in
    the order they were submitted. */
class Queue {
public:
    virtual ~Queue() = default;
    virtual const std::string& label() const = 0;
    /// Runs `task` on this queue as soon as it is free. Never runs it inline.
    virtual void async(std::function<void()> task) = 0;
    /// Runs `task` on this queue once `delay` has passed.
    virtual void asyncAfter(Duration delay, std::function<void()> task) = 0;
};

/** A one-shot or repeating timer. Destroying it or calling `cancel` guarantees that no further firing starts. */
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    virtual bool isValid() const = 0;
};

/** A mutual-exclusion lock, usable with `std::lock_guard`. Under the simulated runtime a contended `lock` yields to
    the other simulated threads instead of blocking the scheduler. */
class Lock {
public:
    virtual ~Lock() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

/** Runs a function at most once, however many queues ask at the same time; later callers wait for the first. */
class RunOnce {
public:
    explicit RunOnce(std::unique_ptr<Lock> lock)
        : guard(std::move(lock))
    {
    }
    template <class F> void operator()(F&& f)
    {
        guard->lock();
        if (!done) {
            done = true;
            try {
                f();
            } catch (...) {
                guard->unlock();
                throw;
            }
        }
        guard->unlock();
    }
    bool hasRun() const { return done; }

private:
    std::unique_ptr<Lock> guard;
    bool done = false;
};

/** The runtime: clocks, the main queue, serial queues, timers and locks. */
class Runtime {
public:
    virtual ~Runtime() = default;
    virtual Clock& clock() = 0;
    /// The queue of the main thread: every state of the program's coordinators and windows lives here.
    virtual Queue& mainQueue() = 0;
    /// Whether the caller runs on the main thread, where the main queue's tasks run. Cheap: no lock, no allocation.
    virtual bool isMainThread() const = 0;
    /// A new serial queue.
    virtual std::shared_ptr<Queue> makeQueue(std::string label, QueuePriority priority) = 0;
    /// The shared concurrent queue of a priority: each task may run at the same time as others.
    virtual Queue& globalQueue(QueuePriority priority) = 0;
    /// A timer that first fires `interval` from now on `queue`, then every `interval` when `repeats`.
    virtual std::unique_ptr<Timer> makeTimer(Queue& queue, Duration interval, bool repeats, std::function<void()> fire)
        = 0;
    virtual std::unique_ptr<Lock> makeLock() = 0;
    /// A run-once guard built on this runtime's lock.
    RunOnce makeRunOnce() { return RunOnce(makeLock()); }
};

} // namespace quarrow
