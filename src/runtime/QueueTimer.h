#pragma once

#include <functional>
#include <memory>

#include "platform/Runtime.h"

namespace quarrow {

/** A timer built on a queue's `asyncAfter`, shared by the runtimes.

    Repeating firings are due at whole multiples of the interval after the start, so they do not drift; firings that
    were missed while the queue was busy are skipped, not bunched. A repeating interval is at least 0.1 ms. */
class QueueTimer final : public Timer {
public:
    /// Starts a timer whose first firing is `interval` from now. `clock` and `queue` must outlive the timer.
    static std::unique_ptr<Timer> start(
        Clock& clock, Queue& queue, Duration interval, bool repeats, std::function<void()> fire);

    /// Cancels: no firing starts after the destructor begins, even when it runs inside the timer's own callback.
    ~QueueTimer() override;
    QueueTimer(const QueueTimer&) = delete;
    QueueTimer& operator=(const QueueTimer&) = delete;

    /// No firing starts after this returns; a firing already under way on another queue finishes.
    void cancel() override;
    /// True until cancelled, or until a one-shot timer has fired.
    bool isValid() const override;

private:
    struct State;
    explicit QueueTimer(std::shared_ptr<State> state);
    static void schedule(const std::shared_ptr<State>& state);
    static void fireOnce(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state;
};

} // namespace quarrow
