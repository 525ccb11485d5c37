#include "runtime/RealRuntime.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/QueueSupport.h"
#include "runtime/QueueTimer.h"
#include "runtime/TaskHeap.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace quarrow {
namespace {

using Guard = std::unique_lock<std::mutex>;
using SteadyTime = std::chrono::steady_clock::time_point;

MonotonicTime steadyNow()
{
    return MonotonicTime(std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch()));
}

SteadyTime toSteady(MonotonicTime t)
{
    return SteadyTime(std::chrono::duration_cast<std::chrono::steady_clock::duration>(t.time_since_epoch()));
}

/// Now plus `delay`, without overflow; a negative delay counts as zero.
MonotonicTime dueAfter(Duration delay)
{
    const MonotonicTime now = steadyNow();
    if (delay <= Duration::zero())
        return now;
    if (delay > MonotonicTime::max() - now)
        return MonotonicTime::max();
    return now + delay;
}

/// Lowers the calling thread's scheduling priority for background and utility work (best effort).
void applyPriority(QueuePriority priority)
{
#if defined(__linux__)
    const int niceness = priority == QueuePriority::background ? 10 : priority == QueuePriority::utility ? 5 : 0;
    if (niceness != 0)
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), niceness);
#else
    (void)priority;
#endif
}

class SteadyClock final : public Clock {
public:
    MonotonicTime now() const override { return steadyNow(); }
    WallTime wallNow() const override
    {
        return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
    }
    void sleepFor(Duration d) override
    {
        if (d > Duration::zero())
            std::this_thread::sleep_for(d);
    }
    void sleepUntil(MonotonicTime t) override { std::this_thread::sleep_until(toSteady(t)); }
};

/** The runtime's own main queue: a loop that runs on the thread calling `run`. It also keeps the first exception
    that escaped a task on any queue, so the loop can rethrow it. */
class MainLoop final : public Queue {
public:
    const std::string& label() const override { return name; }
    void async(std::function<void()> task) override { asyncAfter({}, std::move(task)); }
    void asyncAfter(Duration delay, std::function<void()> task) override
    {
        Guard guard(mutex);
        if (isClosed) {
            guard.unlock();
            task = nullptr;
            return;
        }
        tasks.push(dueAfter(delay), nextSeq++, std::move(task));
        guard.unlock();
        wake.notify_all();
    }

    /// Keeps `error` unless an earlier one is still waiting to be rethrown.
    void report(std::exception_ptr error)
    {
        Guard guard(mutex);
        if (!failure)
            failure = std::move(error);
        guard.unlock();
        wake.notify_all();
    }

    std::exception_ptr takeFailure()
    {
        Guard guard(mutex);
        return std::exchange(failure, nullptr);
    }

    void requestStop()
    {
        Guard guard(mutex);
        stopRequested = true;
        guard.unlock();
        wake.notify_all();
    }

    /// Runs due tasks until `done` holds, a stop is requested or `deadline` passes; returns whether `done` held.
    bool run(const std::function<bool()>* done, std::optional<MonotonicTime> deadline)
    {
        Guard guard(mutex);
        for (;;) {
            if (failure) {
                std::exception_ptr error = std::exchange(failure, nullptr);
                guard.unlock();
                std::rethrow_exception(error);
            }
            if (done) {
                guard.unlock();
                const bool isDone = (*done)();
                guard.lock();
                if (isDone)
                    return true;
            }
            if (stopRequested) {
                stopRequested = false;
                return false;
            }
            const MonotonicTime now = steadyNow();
            if (deadline && now >= *deadline)
                return false;
            if (!tasks.empty() && tasks.top().due <= now) {
                std::function<void()> task = tasks.pop();
                guard.unlock();
                task();
                task = nullptr;
                guard.lock();
                continue;
            }
            std::optional<MonotonicTime> wakeAt = deadline;
            if (!tasks.empty())
                wakeAt = std::min(wakeAt.value_or(MonotonicTime::max()), tasks.top().due);
            if (done)
                wakeAt = std::min(wakeAt.value_or(MonotonicTime::max()), now + std::chrono::milliseconds(1));
            if (wakeAt)
                wake.wait_until(guard, toSteady(*wakeAt));
            else
                wake.wait(guard);
        }
    }

    /// Drops the pending tasks and refuses new ones.
    void close()
    {
        Guard guard(mutex);
        isClosed = true;
        std::vector<TaskHeap::Entry> dropped = tasks.takeAll();
        guard.unlock();
    }

private:
    const std::string name = "main";
    std::mutex mutex;
    std::condition_variable wake;
    TaskHeap tasks;
    std::uint64_t nextSeq = 0;
    std::exception_ptr failure;
    bool stopRequested = false;
    bool isClosed = false;
};

/// Runs `task` on a worker thread, handing an escaping exception to the main loop, and destroys it.
void runGuarded(std::function<void()>& task, MainLoop& failures)
{
    std::exception_ptr error;
    try {
        task();
    } catch (...) {
        error = std::current_exception();
    }
    task = nullptr;
    // Handed over only once this thread holds no other reference to the exception, so the thread that rethrows it is
    // the only one left to release it.
    if (error)
        failures.report(std::move(error));
}

/// The thread and the tasks of one serial queue.
class SerialWorker final {
public:
    SerialWorker(QueuePriority priority, std::shared_ptr<MainLoop> failures)
        : failures(std::move(failures))
    {
        thread = std::thread([this, priority] { run(priority); });
    }
    ~SerialWorker()
    {
        stop();
        join();
    }
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void submit(Duration delay, std::function<void()> task)
    {
        Guard guard(mutex);
        if (isStopping) {
            guard.unlock();
            task = nullptr;
            return;
        }
        tasks.push(dueAfter(delay), nextSeq++, std::move(task));
        guard.unlock();
        wake.notify_one();
    }

    /// Drops the pending tasks; the thread ends after the running one.
    void stop()
    {
        Guard guard(mutex);
        isStopping = true;
        std::vector<TaskHeap::Entry> dropped = tasks.takeAll();
        guard.unlock();
        wake.notify_one();
    }

    bool hasFinished() const { return isFinished; }

    /// Waits for the thread to end. Callable from several threads; a call from the worker's own thread (its last task
    /// dropping the last handle) returns at once, and the runtime joins the thread later.
    void join()
    {
        std::lock_guard guard(joinMutex);
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
            thread.join();
    }

private:
    void run(QueuePriority priority)
    {
        applyPriority(priority);
        Guard guard(mutex);
        while (!isStopping) {
            if (tasks.empty()) {
                wake.wait(guard);
                continue;
            }
            const MonotonicTime due = tasks.top().due;
            if (due > steadyNow()) {
                wake.wait_until(guard, toSteady(due));
                continue;
            }
            std::function<void()> task = tasks.pop();
            guard.unlock();
            runGuarded(task, *failures);
            guard.lock();
        }
        isFinished = true;
    }

    std::shared_ptr<MainLoop> failures;
    std::mutex mutex;
    std::condition_variable wake;
    TaskHeap tasks;
    std::uint64_t nextSeq = 0;
    bool isStopping = false;
    std::atomic<bool> isFinished{false};
    std::mutex joinMutex;
    std::thread thread;
};

/** The handle of a serial queue. Destroying it drops the pending tasks and waits for the running one, so a task never
    outlives the owner of its queue and what the owner lent it. */
class SerialQueue final : public Queue {
public:
    SerialQueue(std::string label, std::shared_ptr<SerialWorker> worker)
        : name(std::move(label))
        , worker(std::move(worker))
    {
    }
    ~SerialQueue() override
    {
        worker->stop();
        worker->join();
    }
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const override { return name; }
    void async(std::function<void()> task) override { worker->submit({}, std::move(task)); }
    void asyncAfter(Duration delay, std::function<void()> task) override { worker->submit(delay, std::move(task)); }

private:
    std::string name;
    std::shared_ptr<SerialWorker> worker;
};

/// A concurrent queue: a pool that starts a thread whenever a task waits and none is free, up to `maxThreads`.
class GlobalPool final : public Queue {
public:
    GlobalPool(std::string label, QueuePriority priority, std::shared_ptr<MainLoop> failures)
        : name(std::move(label))
        , priority(priority)
        , failures(std::move(failures))
    {
    }
    ~GlobalPool() override
    {
        stop();
        join();
    }
    GlobalPool(const GlobalPool&) = delete;
    GlobalPool& operator=(const GlobalPool&) = delete;

    const std::string& label() const override { return name; }
    void async(std::function<void()> task) override { asyncAfter({}, std::move(task)); }
    void asyncAfter(Duration delay, std::function<void()> task) override
    {
        Guard guard(mutex);
        if (isStopping) {
            guard.unlock();
            task = nullptr;
            return;
        }
        tasks.push(dueAfter(delay), nextSeq++, std::move(task));
        if (idle == 0)
            spawnLocked();
        guard.unlock();
        wake.notify_all();
    }

    /// Drops the pending tasks and refuses new ones; threads end after their running task.
    void stop()
    {
        Guard guard(mutex);
        isStopping = true;
        std::vector<TaskHeap::Entry> dropped = tasks.takeAll();
        guard.unlock();
        wake.notify_all();
    }

    void join()
    {
        Guard guard(mutex);
        std::vector<std::thread> ending = std::move(threads);
        threads.clear();
        guard.unlock();
        for (std::thread& thread : ending)
            thread.join();
    }

private:
    static constexpr std::size_t maxThreads = 64;

    void spawnLocked()
    {
        if (!isStopping && threads.size() < maxThreads)
            threads.emplace_back([this] { run(); });
    }

    void run()
    {
        applyPriority(priority);
        Guard guard(mutex);
        while (!isStopping) {
            if (tasks.empty()) {
                ++idle;
                wake.wait(guard);
                --idle;
                continue;
            }
            const MonotonicTime due = tasks.top().due;
            if (due > steadyNow()) {
                ++idle;
                wake.wait_until(guard, toSteady(due));
                --idle;
                continue;
            }
            std::function<void()> task = tasks.pop();
            if (!tasks.empty()) {
                // Someone must watch the next task while this one runs.
                if (idle == 0)
                    spawnLocked();
                else
                    wake.notify_all();
            }
            guard.unlock();
            runGuarded(task, *failures);
            guard.lock();
        }
    }

    const std::string name;
    const QueuePriority priority;
    std::shared_ptr<MainLoop> failures;
    std::mutex mutex;
    std::condition_variable wake;
    TaskHeap tasks;
    std::uint64_t nextSeq = 0;
    std::size_t idle = 0;
    bool isStopping = false;
    std::vector<std::thread> threads;
};

} // namespace

class RealRuntime::Impl final {
public:
    explicit Impl(std::shared_ptr<Queue> suppliedMain)
        : suppliedMain(std::move(suppliedMain))
        , mainThread(std::this_thread::get_id())
    {
        for (QueuePriority priority : allQueuePriorities)
            globals[globalQueueIndex(priority)]
                = std::make_unique<GlobalPool>(globalQueueLabel(priority), priority, loop);
    }

    ~Impl()
    {
        // Refuse and drop everything first, so no task finishing meanwhile can start new work, then join.
        loop->close();
        {
            Guard guard(serialsMutex);
            isShuttingDown = true;
            for (const auto& serial : serials)
                serial->stop();
        }
        for (const auto& pool : globals)
            pool->stop();
        for (;;) {
            Guard guard(serialsMutex);
            std::vector<std::shared_ptr<SerialWorker>> ending = std::exchange(serials, {});
            guard.unlock();
            if (ending.empty())
                break;
            for (const auto& serial : ending) {
                serial->stop();
                serial->join();
            }
        }
        for (const auto& pool : globals)
            pool->join();
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    std::shared_ptr<Queue> makeQueue(std::string label, QueuePriority priority)
    {
        auto worker = std::make_shared<SerialWorker>(priority, loop);
        Guard guard(serialsMutex);
        if (isShuttingDown)
            worker->stop();
        // Join the threads of queues whose handle is gone and whose last task has finished.
        std::vector<std::shared_ptr<SerialWorker>> finished;
        const auto firstFinished = std::stable_partition(
            serials.begin(), serials.end(), [](const auto& serial) { return !serial->hasFinished(); });
        finished.assign(firstFinished, serials.end());
        serials.erase(firstFinished, serials.end());
        serials.push_back(worker);
        guard.unlock();
        for (const auto& serial : finished)
            serial->join();
        return std::make_shared<SerialQueue>(std::move(label), std::move(worker));
    }

    SteadyClock clock;
    std::shared_ptr<MainLoop> loop = std::make_shared<MainLoop>();
    std::shared_ptr<Queue> suppliedMain;
    /// The thread the main queue's tasks run on: the loop's, or the creator's when the front end runs them.
    std::atomic<std::thread::id> mainThread;
    std::array<std::unique_ptr<GlobalPool>, allQueuePriorities.size()> globals;

private:
    std::mutex serialsMutex;
    std::vector<std::shared_ptr<SerialWorker>> serials;
    bool isShuttingDown = false;
};

RealRuntime::RealRuntime(std::shared_ptr<Queue> mainQueue)
    : impl(std::make_unique<Impl>(std::move(mainQueue)))
{
}

RealRuntime::~RealRuntime() = default;

Clock& RealRuntime::clock()
{
    return impl->clock;
}

Queue& RealRuntime::mainQueue()
{
    if (impl->suppliedMain)
        return *impl->suppliedMain;
    return *impl->loop;
}

std::shared_ptr<Queue> RealRuntime::makeQueue(std::string label, QueuePriority priority)
{
    return impl->makeQueue(std::move(label), priority);
}

Queue& RealRuntime::globalQueue(QueuePriority priority)
{
    return *impl->globals[globalQueueIndex(priority)];
}

std::unique_ptr<Timer> RealRuntime::makeTimer(Queue& queue, Duration interval, bool repeats, std::function<void()> fire)
{
    return QueueTimer::start(impl->clock, queue, interval, repeats, std::move(fire));
}

std::unique_ptr<Lock> RealRuntime::makeLock()
{
    return std::make_unique<MutexLock>();
}

bool RealRuntime::isMainThread() const
{
    return impl->mainThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void RealRuntime::runMainLoop()
{
    if (impl->suppliedMain)
        throw std::logic_error("RealRuntime: the front end runs the main queue");
    impl->mainThread = std::this_thread::get_id();
    impl->loop->run(nullptr, std::nullopt);
}

void RealRuntime::stopMainLoop()
{
    impl->loop->requestStop();
}

bool RealRuntime::runMainLoopUntil(const std::function<bool()>& predicate, Duration timeout)
{
    if (impl->suppliedMain)
        throw std::logic_error("RealRuntime: the front end runs the main queue");
    impl->mainThread = std::this_thread::get_id();
    return impl->loop->run(&predicate, dueAfter(timeout));
}

std::exception_ptr RealRuntime::takeUncaughtException()
{
    return impl->loop->takeFailure();
}

} // namespace quarrow
