#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/PropertyList.h"

namespace quarrow {

class Queue;

struct Notification {
    std::string name;
    PlistDict userInfo;
};

/// Keeps an observation alive; destroying it removes the observer (no delivery starts afterwards).
class ObservationToken {
public:
    virtual ~ObservationToken() = default;
};

/** A notification center: post by name, observe by name. */
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;
    /** Calls `handler` for every later post of `name`: synchronously on the posting queue when `queue` is null,
        else as a task on `queue`. */
    [[nodiscard]] virtual std::unique_ptr<ObservationToken> observe(
        std::string name, Queue* queue, std::function<void(const Notification&)> handler)
        = 0;
    virtual void post(const Notification& notification) = 0;
    void post(std::string name) { post(Notification{std::move(name), {}}); }
};

} // namespace quarrow
