/*
 * Keeps a mutex-guarded list of observers and delivers each posted notification to those
 * registered under its name. Observing adds a shared record and hands back a token; destroying the
 * token deactivates the record and takes it out. Posting copies the matching records under the
 * lock and delivers after releasing it, so a handler may itself post, observe or drop a token.
 */
#include "runtime/NotificationHub.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Runtime.h"

namespace quarrow {
namespace {

struct Observer {
    std::string name;
    Queue* queue = nullptr;
    std::function<void(const Notification&)> handler;
    std::atomic<bool> isActive{true};
};

} // namespace

struct NotificationHub::Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<Observer>> observers;
};

class NotificationHub::Token final : public ObservationToken {
public:
    Token(std::weak_ptr<Registry> registry, std::shared_ptr<Observer> observer)
        : registry(std::move(registry))
        , observer(std::move(observer))
    {
    }

    ~Token() override
    {
        // Cleared before the removal: a running post or a queued task may hold its own reference
        // to the observer, and this flag is all it checks.
        observer->isActive = false;
        if (auto owner = registry.lock()) {
            std::lock_guard guard(owner->mutex);
            // The token still holds a reference here, so the handler's captures are not destroyed
            // under the mutex.
            std::erase(owner->observers, observer);
        }
    }

    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;

private:
    std::weak_ptr<Registry> registry;
    std::shared_ptr<Observer> observer;
};

NotificationHub::NotificationHub()
    : registry(std::make_shared<Registry>())
{
}

NotificationHub::~NotificationHub() = default;

std::unique_ptr<ObservationToken> NotificationHub::observe(
    std::string name, Queue* queue, std::function<void(const Notification&)> handler)
{
    auto observer = std::make_shared<Observer>();
    observer->name = std::move(name);
    observer->queue = queue;
    observer->handler = std::move(handler);
    {
        std::lock_guard guard(registry->mutex);
        registry->observers.push_back(observer);
    }
    return std::make_unique<Token>(registry, std::move(observer));
}

void NotificationHub::post(const Notification& notification)
{
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard guard(registry->mutex);
        for (const auto& observer : registry->observers) {
            if (observer->name == notification.name)
                targets.push_back(observer);
        }
    }
    for (const auto& observer : targets) {
        if (!observer->isActive)
            continue;
        if (!observer->queue) {
            observer->handler(notification);
            continue;
        }
        // The task keeps its own copy of the notification, as the caller's may be gone by then,
        // and tests the flag again in case the token was destroyed meanwhile.
        observer->queue->async([observer, notification] {
            if (observer->isActive)
                observer->handler(notification);
        });
    }
}

} // namespace quarrow
