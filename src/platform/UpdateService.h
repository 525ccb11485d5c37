#pragma once

#include <functional>
#include <memory>

#include "platform/NotificationCenter.h"

namespace quarrow {

/** The self-update service: its standard controller and updater. Where it looks for versions, how it installs them
    and every window it shows are its own. Safe to use from any queue. */
class UpdateService {
public:
    virtual ~UpdateService() = default;

    /// Starts the updater; later calls do nothing. Until it is started no check can be made.
    virtual void start() = 0;
    virtual bool isStarted() const = 0;

    /// Whether the updater accepts a user-initiated check at this moment.
    virtual bool canCheckForUpdates() const = 0;
    /** Calls `onChange` with the new value after every change of `canCheckForUpdates` (never for the value at the
        time of the call), on a queue of the service's choosing: never assume the main queue. Destroying the token
        stops deliveries that have not started. */
    [[nodiscard]] virtual std::unique_ptr<ObservationToken> observeCanCheckForUpdates(
        std::function<void(bool)> onChange)
        = 0;

    /** Checks for updates now, showing the service's own progress and result windows. Does nothing while
        `canCheckForUpdates` is false. */
    virtual void checkForUpdates() = 0;

    /// Whether the updater checks by itself from time to time; the service keeps this setting.
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
};

} // namespace quarrow
