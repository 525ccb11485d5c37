/*
 * Simulates an updater as a few flags behind one mutex, from which `canCheckLocked` derives
 * whether a check may start. Changes to those flags go through `State::update`, which compares the
 * derived value before and after and tells observers on the service's queue when it moved. A check
 * sets a flag, waits on that queue and ends in `finishCheck`. The state is shared, so tokens and
 * delayed work hold it weakly and can outlast the service.
 */
#include "sim/SimUpdateService.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/Runtime.h"
#include "platform/UserDefaults.h"

namespace quarrow::sim {

struct SimUpdateService::State : std::enable_shared_from_this<State> {
    struct Observer {
        std::function<void(bool)> onChange;
        // Atomic because the token clears it on one thread while the queue may be reading it on
        // another.
        std::atomic<bool> isAlive{true};
    };

    State(Runtime& runtime, UserDefaults& defaults)
        : defaults(defaults)
        , queue(runtime.makeQueue("sim.updater", QueuePriority::utility))
    {
    }

    UserDefaults& defaults;
    std::shared_ptr<Queue> queue;

    mutable std::mutex mutex;
    bool isStarted = false;
    bool isAllowed = true;
    bool isChecking = false;
    bool isShowingUpdate = false;
    UpdateCheckResult nextResult;
    Duration checkDuration = seconds(1);
    int checks = 0;
    std::vector<UpdateCheckResult> shown;
    std::map<int, std::shared_ptr<Observer>> observers;
    int nextObserverID = 0;
    /// The value observers last heard of (or would have: it starts as the value before any change).
    bool reported = false;

    // The caller must hold `mutex`.
    bool canCheckLocked() const { return isStarted && isAllowed && !isChecking && !isShowingUpdate; }

    /// Applies `change` and tells the observers, on the service's queue, when the can-check value moved.
    template <class Change> void update(Change&& change)
    {
        std::vector<std::shared_ptr<Observer>> toTell;
        bool value = false;
        {
            std::lock_guard lock(mutex);
            change();
            value = canCheckLocked();
            if (value == reported)
                return;
            reported = value;
            // The observers are copied under the lock and called later without it, so a callback
            // may use the service or drop its token without a deadlock.
            for (const auto& [id, observer] : observers)
                toTell.push_back(observer);
        }
        if (toTell.empty())
            return;
        queue->async([toTell = std::move(toTell), value] {
            for (const auto& observer : toTell)
                if (observer->isAlive)
                    observer->onChange(value);
        });
    }

    void finishCheck()
    {
        // Both flags change in one step, so a found update never lets the value flick to true in
        // between. The result is read now, so one set during the check still counts, and it stays
        // in place for later checks.
        update([&] {
            isChecking = false;
            shown.push_back(nextResult);
            isShowingUpdate = nextResult.kind == UpdateCheckResult::Kind::updateFound;
        });
    }
};

class SimUpdateService::Token final : public ObservationToken {
public:
    Token(std::weak_ptr<State> state, int id, std::shared_ptr<State::Observer> observer)
        : state(std::move(state))
        , id(id)
        , observer(std::move(observer))
    {
    }
    ~Token() override
    {
        // Cleared before the lock is taken, so calls already queued are skipped. The token still
        // owns the observer during the erase, so the callback is not destroyed under the mutex.
        observer->isAlive = false;
        if (auto s = state.lock()) {
            std::lock_guard lock(s->mutex);
            s->observers.erase(id);
        }
    }

private:
    std::weak_ptr<State> state;
    int id;
    std::shared_ptr<State::Observer> observer;
};

SimUpdateService::SimUpdateService(Runtime& runtime, UserDefaults& defaults)
    : state(std::make_shared<State>(runtime, defaults))
{
}

SimUpdateService::~SimUpdateService() = default;

void SimUpdateService::start()
{
    state->update([&] { state->isStarted = true; });
}

bool SimUpdateService::isStarted() const
{
    std::lock_guard lock(state->mutex);
    return state->isStarted;
}

bool SimUpdateService::canCheckForUpdates() const
{
    std::lock_guard lock(state->mutex);
    return state->canCheckLocked();
}

// Registering does not call `onChange`; read `canCheckForUpdates` for the current value. Dropping
// the returned token ends the observation.
std::unique_ptr<ObservationToken> SimUpdateService::observeCanCheckForUpdates(std::function<void(bool)> onChange)
{
    auto observer = std::make_shared<State::Observer>();
    observer->onChange = std::move(onChange);
    std::lock_guard lock(state->mutex);
    const int id = state->nextObserverID++;
    state->observers[id] = observer;
    return std::make_unique<Token>(state, id, std::move(observer));
}

// Does nothing when a check is not possible. The test and the start share one `update`, so of two
// simultaneous calls only one begins a check.
void SimUpdateService::checkForUpdates()
{
    bool started = false;
    Duration duration{};
    state->update([&] {
        if (!state->canCheckLocked())
            return;
        started = true;
        state->isChecking = true;
        ++state->checks;
        // Fixed at the start: a later `setCheckDuration` only affects the next check.
        duration = state->checkDuration;
    });
    if (!started)
        return;
    // Held weakly so that a pending check does not keep the state alive after the service is gone.
    std::weak_ptr<State> weak = state;
    state->queue->asyncAfter(duration, [weak] {
        if (auto s = weak.lock())
            s->finishCheck();
    });
}

bool SimUpdateService::automaticallyChecksForUpdates() const
{
    const auto stored = state->defaults.object(automaticChecksKey);
    // A stored value that is not a boolean counts as absent and reads as on.
    const bool* on = stored ? stored->asBool() : nullptr;
    return on ? *on : true;
}

void SimUpdateService::setAutomaticallyChecksForUpdates(bool on)
{
    state->defaults.set(automaticChecksKey, on);
}

void SimUpdateService::setNextCheckResult(UpdateCheckResult result)
{
    std::lock_guard lock(state->mutex);
    state->nextResult = std::move(result);
}

void SimUpdateService::setCheckDuration(Duration duration)
{
    std::lock_guard lock(state->mutex);
    state->checkDuration = duration;
}

void SimUpdateService::setCanCheck(bool allowed)
{
    state->update([&] { state->isAllowed = allowed; });
}

bool SimUpdateService::dismissUpdateWindow()
{
    bool wasShowing = false;
    state->update([&] {
        wasShowing = state->isShowingUpdate;
        state->isShowingUpdate = false;
    });
    return wasShowing;
}

bool SimUpdateService::isUpdateWindowShowing() const
{
    std::lock_guard lock(state->mutex);
    return state->isShowingUpdate;
}

int SimUpdateService::checkCount() const
{
    std::lock_guard lock(state->mutex);
    return state->checks;
}

std::vector<UpdateCheckResult> SimUpdateService::shownResults() const
{
    std::lock_guard lock(state->mutex);
    return state->shown;
}

} // namespace quarrow::sim
