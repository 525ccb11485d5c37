#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "platform/Runtime.h"

namespace quarrow {

/** The runtime on real threads, the steady clock and the system clock.

    Each serial queue owns a worker thread. Each global queue is a pool that starts a thread whenever a task is due
    and none is free, up to 64, and keeps its threads until the runtime ends. The main queue is either the one the
    front end supplies or the runtime's own loop, which runs on whichever thread calls `runMainLoop`.

    A task that lets an exception escape does not stop its queue: the first such exception is kept and rethrown by
    `runMainLoop` / `runMainLoopUntil` (or handed out by `takeUncaughtException`).

    Destruction drops every pending task, waits for running ones to finish and joins every worker. It must not run on
    a queue of this runtime, nor while another thread is inside `runMainLoop`. */
class RealRuntime final : public Runtime {
public:
    /// `mainQueue` is the front end's main queue; when null, the runtime's own loop is the main queue.
    explicit RealRuntime(std::shared_ptr<Queue> mainQueue = nullptr);
    ~RealRuntime() override;
    RealRuntime(const RealRuntime&) = delete;
    RealRuntime& operator=(const RealRuntime&) = delete;

    Clock& clock() override;
    Queue& mainQueue() override;
    /// The thread inside `runMainLoop`; with the front end's main queue, the thread that made the runtime.
    bool isMainThread() const override;
    /// A serial queue with a worker thread of its own. Destroying the last handle drops its pending tasks and waits
    /// for the running one to finish (unless that task dropped it), then the thread ends.
    std::shared_ptr<Queue> makeQueue(std::string label, QueuePriority priority) override;
    Queue& globalQueue(QueuePriority priority) override;
    std::unique_ptr<Timer> makeTimer(
        Queue& queue, Duration interval, bool repeats, std::function<void()> fire) override;
    std::unique_ptr<Lock> makeLock() override;

    /** Runs main-queue tasks on the calling thread until `stopMainLoop`. Rethrows the first exception that escaped a
        task of this runtime. Throws std::logic_error when the front end supplied the main queue. */
    void runMainLoop();
    /// Makes the main loop return once its current task is done. Callable from any thread or task; a request made
    /// while no loop runs ends the next one at once.
    void stopMainLoop();
    /** Runs the main loop until `predicate` holds or `timeout` passes, and returns whether it held. `predicate` runs
        on the calling thread, before and after each task and at least every millisecond. A stop request also ends
        it. Rethrows like `runMainLoop`. */
    bool runMainLoopUntil(const std::function<bool()>& predicate, Duration timeout);
    /// The first exception that escaped a task and was not rethrown yet, or null.
    std::exception_ptr takeUncaughtException();

private:
    class Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace quarrow
