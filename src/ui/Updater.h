#pragma once

#include <functional>
#include <memory>

#include "platform/ChangeObservers.h"
#include "platform/Lifetime.h"

namespace quarrow {

class ObservationToken;
class Queue;
class UpdateService;

/** The program's one handle on the self-update service: starts it, knows whether a check can be started now, and
    forwards the user's two actions (check now, check automatically). One per run, owned by the application; made at
    launch, so the service starts with the program. Main queue only.

    Without a service (a platform that has none) no check can ever be made and nothing is forwarded. */
class Updater final {
public:
    /// Starts `service` and watches its can-check state; changes reach `canCheck` as tasks on `mainQueue`.
    Updater(UpdateService* service, Queue& mainQueue);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    /// Whether the service accepts a user-initiated check at this moment.
    bool canCheck() const { return checkable; }
    /// Asks the service to check now; it shows its own progress and result windows.
    void checkForUpdates();
    /// The service's own setting; the program keeps no copy.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

    /// Told after `canCheck` changed; a value that stays the same tells nobody.
    std::function<void()> onCanCheckChange;
    /// Tells `observer` after `canCheck` changed, like `onCanCheckChange`, until the token is dropped.
    [[nodiscard]] std::unique_ptr<ObservationToken> observe(std::function<void()> observer)
    {
        return observers.add(std::move(observer));
    }

private:
    void setCanCheck(bool value);

    UpdateService* service;
    bool checkable = false;
    std::unique_ptr<ObservationToken> observation;
    ChangeObservers observers;
    /// Ends first: a change already queued does nothing once the updater is gone.
    Lifetime lifetime;
};

} // namespace quarrow
