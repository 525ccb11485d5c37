#pragma once

#include "platform/LoginItems.h"

namespace quarrow::sim {

/** The simulated Mac's login items for this program, with the user's part in the system settings.

    A fresh one is not registered. Registering makes the item enabled, or waiting for approval while the system is
    told to require it; unregistering a registered item makes it not registered. An item the system cannot find
    stays so and refuses both. */
class SimLoginItems final : public LoginItems {
public:
    /// The message of a change the item's state does not allow.
    static constexpr const char* notFoundMessage = "The operation couldn’t be completed. No such process.";
    static constexpr const char* notRegisteredMessage = "The operation couldn’t be completed. Operation not permitted.";

    LoginItemStatus status() const override { return current; }
    std::optional<LoginItemError> registerApp() override;
    std::optional<LoginItemError> unregisterApp() override;

    // Control surface.
    /// Sets the status directly, as the user's choices in the system settings or a broken install would.
    void setStatus(LoginItemStatus status) { current = status; }
    /// While set, a registration leaves the item waiting for the user's approval.
    void setRequiresApproval(bool isRequired) { requiresApproval = isRequired; }
    /// The user allows a registered item in the system settings; false when none waits.
    bool approve();
    /// While set, registering and unregistering fail with `message`; `nullopt` lets them work again.
    void setFailure(std::optional<std::string> message) { failure = std::move(message); }
    /// How many registrations and unregistrations were asked for.
    int changeCount() const { return changes; }

private:
    LoginItemStatus current = LoginItemStatus::notRegistered;
    bool requiresApproval = false;
    std::optional<std::string> failure;
    int changes = 0;
};

} // namespace quarrow::sim
