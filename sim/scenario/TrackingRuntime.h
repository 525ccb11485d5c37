#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "platform/Runtime.h"

namespace quarrow {
class SimRuntime;
}

namespace quarrow::sim::scenario {

/** A simulated runtime that knows whether work is pending: tasks submitted to its queues (now or later) and one-shot
    timers count until they have run; repeating timers never count, since they never end on their own.

    It wraps a `SimRuntime` it owns and drives: the scenario's world and program run on it, and `settle` runs it until
    only repeating timers are left. Destroying it drops every pending task, as the runtime it wraps does. */
class TrackingRuntime final : public Runtime {
public:
    TrackingRuntime();
    ~TrackingRuntime() override;
    TrackingRuntime(const TrackingRuntime&) = delete;
    TrackingRuntime& operator=(const TrackingRuntime&) = delete;

    Clock& clock() override;
    Queue& mainQueue() override;
    bool isMainThread() const override;
    std::shared_ptr<Queue> makeQueue(std::string label, QueuePriority priority) override;
    Queue& globalQueue(QueuePriority priority) override;
    std::unique_ptr<Timer> makeTimer(
        Queue& queue, Duration interval, bool repeats, std::function<void()> fire) override;
    std::unique_ptr<Lock> makeLock() override;

    /// The driver's controls, as `SimRuntime` has them.
    void runUntilIdle();
    void advance(Duration d);
    /** Runs until no task is pending, or `limit` of virtual time has passed; answers whether it got there. Time
        stops where the last pending task ended. */
    bool settle(Duration limit);
    /// Runs until `predicate` holds, or `limit` of virtual time has passed; answers whether it got there.
    bool runUntil(const std::function<bool()>& predicate, Duration limit);
    /// Tasks submitted and not yet run.
    std::size_t pendingCount() const;
    MonotonicTime now() const;

private:
    class TrackedQueue;

    std::unique_ptr<SimRuntime> inner;
    std::shared_ptr<std::atomic<std::size_t>> pending;
    std::unique_ptr<TrackedQueue> main;
    std::array<std::unique_ptr<TrackedQueue>, 4> globals;
};

} // namespace quarrow::sim::scenario
