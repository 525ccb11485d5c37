/*
 * Runs a callback through a chain of delayed queue tasks, each scheduling the next only after the
 * callback returns, so firings of one timer never overlap. The timer and its pending task share
 * one state, so the task may outlive the timer; cancelling just clears a flag that the task checks
 * when it comes due.
 */
#include "runtime/QueueTimer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

namespace quarrow {

struct QueueTimer::State {
    State(Clock& clock, Queue& queue, Duration interval, bool repeats, std::function<void()> fire)
        : clock(clock)
        , queue(queue)
        , interval(interval)
        , repeats(repeats)
        , fire(std::move(fire))
        , due(clock.now() + interval)
    {
    }

    Clock& clock;
    Queue& queue;
    Duration interval;
    bool repeats;
    std::function<void()> fire;
    MonotonicTime due;
    std::atomic<bool> isValid{true};
};

std::unique_ptr<Timer> QueueTimer::start(
    Clock& clock, Queue& queue, Duration interval, bool repeats, std::function<void()> fire)
{
    // A repeating interval must stay above zero because fireOnce divides by it.
    if (repeats)
        interval = std::max(interval, Duration(std::chrono::microseconds(100)));
    interval = std::max(interval, Duration::zero());
    auto state = std::make_shared<State>(clock, queue, interval, repeats, std::move(fire));
    schedule(state);
    return std::unique_ptr<Timer>(new QueueTimer(std::move(state)));
}

QueueTimer::QueueTimer(std::shared_ptr<State> state)
    : state(std::move(state))
{
}

QueueTimer::~QueueTimer()
{
    cancel();
}

void QueueTimer::cancel()
{
    state->isValid = false;
}

bool QueueTimer::isValid() const
{
    return state->isValid;
}

void QueueTimer::schedule(const std::shared_ptr<State>& state)
{
    state->queue.asyncAfter(state->due - state->clock.now(), [state] { fireOnce(state); });
}

void QueueTimer::fireOnce(const std::shared_ptr<State>& state)
{
    if (!state->isValid) {
        state->fire = nullptr;
        return;
    }
    // Cleared first, so a one-shot timer already reads as invalid inside its own callback.
    if (!state->repeats)
        state->isValid = false;
    state->fire();
    // The callback may have cancelled or destroyed its timer.
    if (!state->repeats || !state->isValid) {
        state->fire = nullptr;
        return;
    }
    state->due += state->interval;
    const MonotonicTime now = state->clock.now();
    // With interval 10, due 20 and now 47, 27 / 10 + 1 = 3 intervals are added, giving 50.
    if (state->due < now)
        state->due += ((now - state->due) / state->interval + 1) * state->interval;
    schedule(state);
}

} // namespace quarrow
