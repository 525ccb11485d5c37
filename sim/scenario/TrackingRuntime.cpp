/*
 * Wraps an inner simulated runtime and counts the tasks that have been handed to its queues but
 * have not finished. Every task submitted through a tracked queue carries a mark that raises a
 * shared counter at once and lowers it when the task ends or is dropped. `settle` drives the inner
 * runtime until that counter is zero. Repeating timers are started on the bare inner queue, so
 * their ticks leave the counter alone.
 */
#include "sim/scenario/TrackingRuntime.h"

#include "runtime/QueueTimer.h"
#include "runtime/SimRuntime.h"

namespace quarrow::sim::scenario {
namespace {

/// Counts one task as pending from its submission until it has run or was dropped unrun.
class PendingMark final {
public:
    explicit PendingMark(std::shared_ptr<std::atomic<std::size_t>> counter)
        : counter(std::move(counter))
    {
        ++*this->counter;
    }
    ~PendingMark() { settle(); }
    PendingMark(const PendingMark&) = delete;
    PendingMark& operator=(const PendingMark&) = delete;

    // Reached both after the task ran and from the destructor, so the flag makes the second call
    // do nothing. Without it the unsigned counter would be lowered twice and could wrap around
    // below zero.
    void settle()
    {
        if (!isSettled) {
            isSettled = true;
            --*counter;
        }
    }

private:
    std::shared_ptr<std::atomic<std::size_t>> counter;
    bool isSettled = false;
};

// The mark is shared because `std::function` needs a copyable callable and a mark cannot be
// copied. Copies of the wrapper then still count as one task.
std::function<void()> tracked(const std::shared_ptr<std::atomic<std::size_t>>& counter, std::function<void()> task)
{
    auto mark = std::make_shared<PendingMark>(counter);
    return [mark, task = std::move(task)] {
        // Settles when the task returns or throws, without waiting for the queue to let go of the
        // wrapper. A task that submits another takes the count from 1 to 2 and back to 1, so it
        // does not touch zero between the two.
        struct Done {
            PendingMark& mark;
            ~Done() { mark.settle(); }
        } done{*mark};
        task();
    };
}

} // namespace

/// A queue of the inner runtime whose tasks count as pending.
class TrackingRuntime::TrackedQueue final : public Queue {
public:
    // `owned` keeps a queue from `makeQueue` alive as long as its wrapper; it is null for the main
    // and global queues, which belong to the inner runtime.
    TrackedQueue(Queue& queue, std::shared_ptr<Queue> owned, std::shared_ptr<std::atomic<std::size_t>> counter)
        : queue(queue)
        , owned(std::move(owned))
        , counter(std::move(counter))
    {
    }
    const std::string& label() const override { return queue.label(); }
    void async(std::function<void()> task) override { queue.async(tracked(counter, std::move(task))); }
    void asyncAfter(Duration delay, std::function<void()> task) override
    {
        queue.asyncAfter(delay, tracked(counter, std::move(task)));
    }
    Queue& untracked() { return queue; }

private:
    Queue& queue;
    std::shared_ptr<Queue> owned;
    std::shared_ptr<std::atomic<std::size_t>> counter;
};

TrackingRuntime::TrackingRuntime()
    : inner(std::make_unique<SimRuntime>())
    , pending(std::make_shared<std::atomic<std::size_t>>(0))
{
    main = std::make_unique<TrackedQueue>(inner->mainQueue(), nullptr, pending);
    // The slot index doubles as the priority's numeric value, and `globalQueue` relies on the same
    // mapping.
    for (std::size_t i = 0; i < globals.size(); ++i)
        globals[i]
            = std::make_unique<TrackedQueue>(inner->globalQueue(static_cast<QueuePriority>(i)), nullptr, pending);
}

TrackingRuntime::~TrackingRuntime()
{
    // Members would otherwise go in reverse order, the wrapper queues before the inner runtime.
    // Resetting it here lets its tasks be dropped while those queues still exist.
    inner.reset();
}

Clock& TrackingRuntime::clock()
{
    return inner->clock();
}

Queue& TrackingRuntime::mainQueue()
{
    return *main;
}

bool TrackingRuntime::isMainThread() const
{
    return inner->isMainThread();
}

std::shared_ptr<Queue> TrackingRuntime::makeQueue(std::string label, QueuePriority priority)
{
    auto queue = inner->makeQueue(std::move(label), priority);
    // The reference is taken before the pointer is moved from, since the order in which call
    // arguments are evaluated is not fixed.
    auto& ref = *queue;
    return std::make_shared<TrackedQueue>(ref, std::move(queue), pending);
}

Queue& TrackingRuntime::globalQueue(QueuePriority priority)
{
    return *globals[static_cast<std::size_t>(priority)];
}

std::unique_ptr<Timer> TrackingRuntime::makeTimer(
    Queue& queue, Duration interval, bool repeats, std::function<void()> fire)
{
    if (!repeats)
        return QueueTimer::start(inner->clock(), queue, interval, false, std::move(fire));
    // A tracked repeating timer would have a next tick pending again and again, and `settle` would
    // run to its limit. A queue that is not one of the wrappers is used as it is.
    auto* trackedQueue = dynamic_cast<TrackedQueue*>(&queue);
    return QueueTimer::start(
        inner->clock(), trackedQueue ? trackedQueue->untracked() : queue, interval, true, std::move(fire));
}

std::unique_ptr<Lock> TrackingRuntime::makeLock()
{
    return inner->makeLock();
}

void TrackingRuntime::runUntilIdle()
{
    inner->runUntilIdle();
}

void TrackingRuntime::advance(Duration d)
{
    inner->advance(d);
}

bool TrackingRuntime::settle(Duration limit)
{
    inner->runUntilIdle();
    return inner->runUntil([this] { return pendingCount() == 0; }, limit);
}

bool TrackingRuntime::runUntil(const std::function<bool()>& predicate, Duration limit)
{
    return inner->runUntil(predicate, limit);
}

std::size_t TrackingRuntime::pendingCount() const
{
    return *pending;
}

MonotonicTime TrackingRuntime::now() const
{
    return inner->now();
}

} // namespace quarrow::sim::scenario
