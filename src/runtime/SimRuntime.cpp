#include "runtime/SimRuntime.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/QueueSupport.h"
#include "runtime/QueueTimer.h"
#include "runtime/TaskHeap.h"

namespace quarrow {
namespace {

/// Thrown into a simulated thread parked in a sleep or a lock when the runtime shuts down; task wrappers swallow it.
/// It derives from nothing, so `catch (const std::exception&)` in a task lets it pass.
struct Unwind { };

/// Where an item stands in the schedule: due time, then the global sequence number.
struct Key {
    MonotonicTime time;
    std::uint64_t seq = 0;
    bool operator<(const Key& other) const { return std::tie(time, seq) < std::tie(other.time, other.seq); }
};

constexpr MonotonicTime startTime{std::chrono::hours(1)};
/// 2024-01-01 00:00:00 UTC.
constexpr WallTime startWallTime{std::chrono::seconds(1'704'067'200)};

/// `t + d` without overflow; negative `d` counts as zero.
MonotonicTime later(MonotonicTime t, Duration d)
{
    if (d <= Duration::zero())
        return t;
    if (d > MonotonicTime::max() - t)
        return MonotonicTime::max();
    return t + d;
}

void append(std::vector<TaskHeap::Entry>& to, std::vector<TaskHeap::Entry> from)
{
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace

/** The baton scheduler shared by the runtime and every handle it gives out. One mutex guards all of its state; a
    simulated thread touches it only through the functions below. */
class SimRuntime::Scheduler final {
public:
    class ClockHandle;
    class QueueHandle;
    class LockHandle;
    struct Worker;

    /// A serial queue: its handle and the scheduler share it.
    struct Serial {
        TaskHeap tasks;
        Worker* worker = nullptr;
        bool isDead = false;
    };

    struct LockState {
        bool isHeld = false;
        Worker* owner = nullptr; ///< null while the driver holds it
        std::deque<Worker*> waiters;
    };

    enum class State { idle, running, waiting, blocked };

    /// A simulated thread: a serial queue's, or one of the global pool.
    struct Worker {
        Scheduler* scheduler = nullptr;
        std::shared_ptr<Serial> serial; ///< null for a global-pool thread
        State state = State::idle;
        Key wake; ///< while waiting: resumes once `wake.time` has come
        std::function<void()> task; ///< handed over with the baton
        bool exitRequested = false;
        bool hasExited = false;
        std::condition_variable cv;
        std::thread thread;
    };

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Driver side.
    void runUntilIdle();
    void advance(Duration d);
    bool runUntil(const std::function<bool()>& predicate, Duration limit);
    void shutdown();

    // Either side.
    /// Whether the caller is the simulated thread of `serial`.
    bool isRunning(const void* serial) const
    {
        auto* worker = callingWorker();
        return worker && worker->serial.get() == serial;
    }
    MonotonicTime now() const;
    WallTime wallNow() const;
    void setWallTime(WallTime time);
    std::shared_ptr<Serial> makeSerial();
    void retire(Serial& serial);
    void submit(Serial* serial, Duration delay, std::function<void()> task);
    void sleepFor(Duration d);
    void sleepUntil(MonotonicTime t);
    void lock(LockState& state);
    void unlock(LockState& state);

private:
    using Guard = std::unique_lock<std::mutex>;

    bool drive(MonotonicTime limit, const std::function<bool()>* stop);
    bool step();
    std::optional<MonotonicTime> nextDeadline() const;
    void moveTo(MonotonicTime t);
    void lockOnDriver(LockState& state);
    void release(LockState& state);
    Worker* takeRunnable();
    Worker* idleGlobalWorker();
    Worker* spawn(std::shared_ptr<Serial> serial);
    void handBaton(Guard& guard, Worker* worker);
    void park(Guard& guard, Worker* worker);
    void reapDeadWorkers(Guard& guard);
    void workerMain(Worker* worker);
    Worker* callingWorker() const;
    void requireDriver() const;

    static thread_local Worker* currentWorker;

    mutable std::mutex mutex;
    std::condition_variable driverCv;
    Worker* baton = nullptr; ///< the simulated thread that runs; null while the driver does
    MonotonicTime current = startTime;
    Duration wallOffset = startWallTime.time_since_epoch() - startTime.time_since_epoch();
    std::uint64_t nextSeq = 0;
    std::vector<std::shared_ptr<Serial>> serials;
    std::vector<std::unique_ptr<Worker>> workers;
    TaskHeap globalTasks;
    std::exception_ptr failure;
    bool isShuttingDown = false;
};

thread_local SimRuntime::Scheduler::Worker* SimRuntime::Scheduler::currentWorker = nullptr;

class SimRuntime::Scheduler::ClockHandle final : public Clock {
public:
    explicit ClockHandle(std::shared_ptr<Scheduler> scheduler)
        : scheduler(std::move(scheduler))
    {
    }
    MonotonicTime now() const override { return scheduler->now(); }
    WallTime wallNow() const override { return scheduler->wallNow(); }
    void sleepFor(Duration d) override { scheduler->sleepFor(d); }
    void sleepUntil(MonotonicTime t) override { scheduler->sleepUntil(t); }

private:
    std::shared_ptr<Scheduler> scheduler;
};

class SimRuntime::Scheduler::QueueHandle final : public Queue {
public:
    /// A serial queue when `serial` is set, else a global queue.
    QueueHandle(std::shared_ptr<Scheduler> scheduler, std::shared_ptr<Serial> serial, std::string label)
        : scheduler(std::move(scheduler))
        , serial(std::move(serial))
        , name(std::move(label))
    {
    }
    ~QueueHandle() override
    {
        if (serial)
            scheduler->retire(*serial);
    }
    QueueHandle(const QueueHandle&) = delete;
    QueueHandle& operator=(const QueueHandle&) = delete;

    const std::string& label() const override { return name; }
    void async(std::function<void()> task) override { scheduler->submit(serial.get(), {}, std::move(task)); }
    void asyncAfter(Duration delay, std::function<void()> task) override
    {
        scheduler->submit(serial.get(), delay, std::move(task));
    }

private:
    std::shared_ptr<Scheduler> scheduler;
    std::shared_ptr<Serial> serial;
    std::string name;
};

class SimRuntime::Scheduler::LockHandle final : public Lock {
public:
    explicit LockHandle(std::shared_ptr<Scheduler> scheduler)
        : scheduler(std::move(scheduler))
    {
    }

    // Both keep their own references: a parked thread may be unwound after this handle is gone.
    void lock() override
    {
        auto keepScheduler = scheduler;
        auto keepState = state;
        keepScheduler->lock(*keepState);
    }
    void unlock() override
    {
        auto keepScheduler = scheduler;
        auto keepState = state;
        keepScheduler->unlock(*keepState);
    }

private:
    std::shared_ptr<Scheduler> scheduler;
    std::shared_ptr<LockState> state = std::make_shared<LockState>();
};

// MARK: Driver side

void SimRuntime::Scheduler::runUntilIdle()
{
    requireDriver();
    while (step()) { }
}

void SimRuntime::Scheduler::advance(Duration d)
{
    requireDriver();
    drive(later(now(), d), nullptr);
}

bool SimRuntime::Scheduler::runUntil(const std::function<bool()>& predicate, Duration limit)
{
    requireDriver();
    return drive(later(now(), limit), &predicate);
}

/// Runs everything due up to `limit`, deadline by deadline, and leaves time at `limit`; with `stop`, checks it before
/// each step and returns as soon as it holds.
bool SimRuntime::Scheduler::drive(MonotonicTime limit, const std::function<bool()>* stop)
{
    for (;;) {
        if (stop && (*stop)())
            return true;
        if (step())
            continue;
        const std::optional<MonotonicTime> next = nextDeadline();
        if (next && *next <= limit) {
            moveTo(*next);
            continue;
        }
        moveTo(limit);
        return stop && (*stop)();
    }
}

/// Hands the baton to the first item runnable now and waits until it comes back; false when nothing is runnable.
/// Rethrows an exception that escaped the task.
bool SimRuntime::Scheduler::step()
{
    Guard guard(mutex);
    reapDeadWorkers(guard);
    Worker* next = takeRunnable();
    if (!next)
        return false;
    handBaton(guard, next);
    if (failure) {
        std::exception_ptr error = std::exchange(failure, nullptr);
        guard.unlock();
        std::rethrow_exception(error);
    }
    return true;
}

void SimRuntime::Scheduler::shutdown()
{
    std::vector<TaskHeap::Entry> dropped;
    {
        Guard guard(mutex);
        isShuttingDown = true;
        for (auto& serial : serials) {
            serial->isDead = true;
            append(dropped, serial->tasks.takeAll());
        }
        append(dropped, globalTasks.takeAll());
    }
    // The dropped tasks' captures are destroyed here, outside the lock; nothing new can be scheduled any more.
    dropped.clear();

    Guard guard(mutex);
    // No worker is added from now on: makeSerial refuses, and only a step spawns global-pool threads.
    for (auto& worker : workers) {
        worker->exitRequested = true;
        while (!worker->hasExited)
            handBaton(guard, worker.get());
        worker->thread.join();
        if (worker->serial)
            worker->serial->worker = nullptr;
    }
    workers.clear();
    serials.clear();
}

void SimRuntime::Scheduler::lockOnDriver(LockState& state)
{
    for (;;) {
        {
            Guard guard(mutex);
            if (!state.isHeld) {
                state.isHeld = true;
                state.owner = nullptr;
                return;
            }
        }
        if (step())
            continue;
        const std::optional<MonotonicTime> next = nextDeadline();
        if (!next)
            throw std::logic_error("SimRuntime: the driver waits for a lock that nothing will release");
        moveTo(*next);
    }
}

// MARK: Either side

MonotonicTime SimRuntime::Scheduler::now() const
{
    Guard guard(mutex);
    return current;
}

WallTime SimRuntime::Scheduler::wallNow() const
{
    Guard guard(mutex);
    return WallTime(current.time_since_epoch() + wallOffset);
}

void SimRuntime::Scheduler::setWallTime(WallTime time)
{
    Guard guard(mutex);
    wallOffset = time.time_since_epoch() - current.time_since_epoch();
}

std::shared_ptr<SimRuntime::Scheduler::Serial> SimRuntime::Scheduler::makeSerial()
{
    auto serial = std::make_shared<Serial>();
    Guard guard(mutex);
    if (isShuttingDown) {
        serial->isDead = true;
        return serial;
    }
    serial->worker = spawn(serial);
    serials.push_back(serial);
    return serial;
}

void SimRuntime::Scheduler::retire(Serial& serial)
{
    std::vector<TaskHeap::Entry> dropped;
    Guard guard(mutex);
    serial.isDead = true;
    dropped = serial.tasks.takeAll();
    guard.unlock();
}

void SimRuntime::Scheduler::submit(Serial* serial, Duration delay, std::function<void()> task)
{
    Guard guard(mutex);
    if (isShuttingDown || (serial && serial->isDead)) {
        guard.unlock();
        task = nullptr;
        return;
    }
    TaskHeap& tasks = serial ? serial->tasks : globalTasks;
    tasks.push(later(current, delay), nextSeq++, std::move(task));
}

void SimRuntime::Scheduler::sleepFor(Duration d)
{
    if (d <= Duration::zero())
        return;
    if (!callingWorker()) {
        advance(d);
        return;
    }
    Guard guard(mutex);
    const MonotonicTime until = later(current, d);
    guard.unlock();
    sleepUntil(until);
}

void SimRuntime::Scheduler::sleepUntil(MonotonicTime t)
{
    Worker* worker = callingWorker();
    if (!worker) {
        const MonotonicTime from = now();
        if (t > from)
            advance(t - from);
        return;
    }
    Guard guard(mutex);
    if (isShuttingDown)
        throw Unwind{};
    if (t <= current)
        return;
    worker->state = State::waiting;
    worker->wake = Key{t, nextSeq++};
    park(guard, worker);
    if (isShuttingDown)
        throw Unwind{};
}

void SimRuntime::Scheduler::lock(LockState& state)
{
    Worker* worker = callingWorker();
    Guard guard(mutex);
    if (!state.isHeld) {
        state.isHeld = true;
        state.owner = worker;
        return;
    }
    if (state.owner == worker)
        throw std::logic_error("SimRuntime: a Lock is not recursive");
    if (!worker) {
        guard.unlock();
        lockOnDriver(state);
        return;
    }
    if (isShuttingDown)
        throw Unwind{};
    state.waiters.push_back(worker);
    worker->state = State::blocked;
    park(guard, worker);
    if (isShuttingDown) {
        if (state.owner == worker)
            release(state);
        else
            state.waiters.erase(std::find(state.waiters.begin(), state.waiters.end(), worker));
        throw Unwind{};
    }
}

void SimRuntime::Scheduler::unlock(LockState& state)
{
    Guard guard(mutex);
    if (!state.isHeld)
        throw std::logic_error("SimRuntime: unlock of a Lock that is not held");
    release(state);
}

/// Frees the lock, or hands it straight to its first waiter, which becomes runnable now.
void SimRuntime::Scheduler::release(LockState& state)
{
    if (state.waiters.empty()) {
        state.isHeld = false;
        state.owner = nullptr;
        return;
    }
    Worker* next = state.waiters.front();
    state.waiters.pop_front();
    state.owner = next;
    next->state = State::waiting;
    next->wake = Key{current, nextSeq++};
}

// MARK: Scheduling (mutex held)

/// Picks the runnable item with the smallest key and hands its task to a thread; null when nothing is runnable now.
SimRuntime::Scheduler::Worker* SimRuntime::Scheduler::takeRunnable()
{
    struct Choice {
        Key key;
        Worker* resumed = nullptr; ///< a thread woken from a sleep or handed a lock
        Serial* serial = nullptr; ///< an idle serial queue with a task due
        bool isGlobal = false; ///< the first global-queue task
    };
    std::optional<Choice> best;
    const auto offer = [&](const Choice& choice) {
        if (choice.key.time <= current && (!best || choice.key < best->key))
            best = choice;
    };

    for (const auto& worker : workers) {
        if (worker->state == State::waiting)
            offer(Choice{worker->wake, worker.get()});
    }
    for (const auto& serial : serials) {
        if (!serial->isDead && serial->worker->state == State::idle && !serial->tasks.empty())
            offer(Choice{Key{serial->tasks.top().due, serial->tasks.top().seq}, nullptr, serial.get()});
    }
    if (!globalTasks.empty())
        offer(Choice{Key{globalTasks.top().due, globalTasks.top().seq}, nullptr, nullptr, true});

    if (!best)
        return nullptr;
    if (best->resumed)
        return best->resumed;
    if (best->serial) {
        best->serial->worker->task = best->serial->tasks.pop();
        return best->serial->worker;
    }
    Worker* worker = idleGlobalWorker();
    worker->task = globalTasks.pop();
    return worker;
}

/// The earliest moment at which something becomes runnable, if anything is scheduled at all.
std::optional<MonotonicTime> SimRuntime::Scheduler::nextDeadline() const
{
    Guard guard(mutex);
    std::optional<MonotonicTime> next;
    const auto consider = [&](MonotonicTime t) {
        if (!next || t < *next)
            next = t;
    };
    for (const auto& worker : workers) {
        if (worker->state == State::waiting)
            consider(worker->wake.time);
    }
    for (const auto& serial : serials) {
        if (!serial->isDead && serial->worker->state == State::idle && !serial->tasks.empty())
            consider(serial->tasks.top().due);
    }
    if (!globalTasks.empty())
        consider(globalTasks.top().due);
    return next;
}

void SimRuntime::Scheduler::moveTo(MonotonicTime t)
{
    Guard guard(mutex);
    current = std::max(current, t);
}

SimRuntime::Scheduler::Worker* SimRuntime::Scheduler::idleGlobalWorker()
{
    for (const auto& worker : workers) {
        if (!worker->serial && worker->state == State::idle)
            return worker.get();
    }
    return spawn(nullptr);
}

SimRuntime::Scheduler::Worker* SimRuntime::Scheduler::spawn(std::shared_ptr<Serial> serial)
{
    auto owned = std::make_unique<Worker>();
    Worker* worker = owned.get();
    worker->scheduler = this;
    worker->serial = std::move(serial);
    workers.push_back(std::move(owned));
    worker->thread = std::thread([this, worker] { workerMain(worker); });
    return worker;
}

/// Driver side: lets `worker` run until it gives the baton back.
void SimRuntime::Scheduler::handBaton(Guard& guard, Worker* worker)
{
    worker->state = State::running;
    baton = worker;
    worker->cv.notify_one();
    driverCv.wait(guard, [this] { return baton == nullptr; });
}

/// Simulated side: gives the baton back to the driver and waits until it is handed over again.
void SimRuntime::Scheduler::park(Guard& guard, Worker* worker)
{
    baton = nullptr;
    driverCv.notify_one();
    worker->cv.wait(guard, [this, worker] { return baton == worker; });
}

/// Ends the threads of serial queues whose handle is gone once they have finished their last task.
void SimRuntime::Scheduler::reapDeadWorkers(Guard& guard)
{
    for (auto it = workers.begin(); it != workers.end();) {
        Worker* worker = it->get();
        if (!worker->serial || !worker->serial->isDead || worker->state != State::idle) {
            ++it;
            continue;
        }
        worker->exitRequested = true;
        while (!worker->hasExited)
            handBaton(guard, worker);
        worker->thread.join();
        worker->serial->worker = nullptr;
        serials.erase(std::find(serials.begin(), serials.end(), worker->serial));
        it = workers.erase(it);
    }
}

void SimRuntime::Scheduler::workerMain(Worker* worker)
{
    currentWorker = worker;
    Guard guard(mutex);
    for (;;) {
        worker->cv.wait(guard, [this, worker] { return baton == worker; });
        if (worker->exitRequested) {
            worker->hasExited = true;
            baton = nullptr;
            driverCv.notify_one();
            return;
        }
        std::function<void()> task = std::move(worker->task);
        worker->task = nullptr;
        guard.unlock();
        std::exception_ptr error;
        try {
            task();
        } catch (const Unwind&) {
        } catch (...) {
            error = std::current_exception();
        }
        task = nullptr;
        guard.lock();
        if (error && !failure)
            failure = std::move(error);
        worker->state = State::idle;
        baton = nullptr;
        driverCv.notify_one();
    }
}

SimRuntime::Scheduler::Worker* SimRuntime::Scheduler::callingWorker() const
{
    return currentWorker && currentWorker->scheduler == this ? currentWorker : nullptr;
}

void SimRuntime::Scheduler::requireDriver() const
{
    if (callingWorker())
        throw std::logic_error("SimRuntime: the simulation is driven from outside its queues");
}

// MARK: SimRuntime

namespace {

} // namespace

SimRuntime::SimRuntime()
    : scheduler(std::make_shared<Scheduler>())
    , simClock(std::make_unique<Scheduler::ClockHandle>(scheduler))
{
    auto serial = scheduler->makeSerial();
    mainSerial = serial;
    main = std::make_shared<Scheduler::QueueHandle>(scheduler, std::move(serial), "main");
    for (QueuePriority priority : {QueuePriority::background, QueuePriority::utility, QueuePriority::userInitiated,
             QueuePriority::userInteractive}) {
        globals[globalQueueIndex(priority)]
            = std::make_unique<Scheduler::QueueHandle>(scheduler, nullptr, globalQueueLabel(priority));
    }
}

SimRuntime::~SimRuntime()
{
    scheduler->shutdown();
}

Clock& SimRuntime::clock()
{
    return *simClock;
}

Queue& SimRuntime::mainQueue()
{
    return *main;
}

bool SimRuntime::isMainThread() const
{
    return scheduler->isRunning(mainSerial.get());
}

std::shared_ptr<Queue> SimRuntime::makeQueue(std::string label, QueuePriority)
{
    return std::make_shared<Scheduler::QueueHandle>(scheduler, scheduler->makeSerial(), std::move(label));
}

Queue& SimRuntime::globalQueue(QueuePriority priority)
{
    return *globals[globalQueueIndex(priority)];
}

std::unique_ptr<Timer> SimRuntime::makeTimer(Queue& queue, Duration interval, bool repeats, std::function<void()> fire)
{
    return QueueTimer::start(*simClock, queue, interval, repeats, std::move(fire));
}

std::unique_ptr<Lock> SimRuntime::makeLock()
{
    return std::make_unique<Scheduler::LockHandle>(scheduler);
}

void SimRuntime::runUntilIdle()
{
    scheduler->runUntilIdle();
}

void SimRuntime::advance(Duration d)
{
    scheduler->advance(d);
}

bool SimRuntime::runUntil(const std::function<bool()>& predicate, Duration limit)
{
    return scheduler->runUntil(predicate, limit);
}

MonotonicTime SimRuntime::now() const
{
    return scheduler->now();
}

void SimRuntime::setWallTime(WallTime time)
{
    scheduler->setWallTime(time);
}

} // namespace quarrow
