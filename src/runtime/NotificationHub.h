#pragma once

#include <memory>

#include "platform/NotificationCenter.h"

namespace quarrow {

/** The notification center of the program.

    Observers of a name are called in the order they were added. A post delivers to the observers registered when it
    starts: synchronously for those without a queue, as a task on their queue for the others. Destroying a token
    removes its observer at once: a delivery that has not started yet (queued, or later in the same post) does
    nothing. Posting, observing and destroying tokens are safe from any queue and from inside a handler; handlers run
    without any lock held. Tokens may outlive the hub. */
class NotificationHub final : public NotificationCenter {
public:
    NotificationHub();
    ~NotificationHub() override;
    NotificationHub(const NotificationHub&) = delete;
    NotificationHub& operator=(const NotificationHub&) = delete;

    [[nodiscard]] std::unique_ptr<ObservationToken> observe(
        std::string name, Queue* queue, std::function<void(const Notification&)> handler) override;
    void post(const Notification& notification) override;
    using NotificationCenter::post;

private:
    struct Registry;
    class Token;
    std::shared_ptr<Registry> registry;
};

} // namespace quarrow
