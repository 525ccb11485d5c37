#pragma once

#include <optional>
#include <string>

namespace quarrow {

/// Where the application stands as a login item.
enum class LoginItemStatus {
    /// Not registered: it does not open at login.
    notRegistered,
    /// Registered and allowed: it opens at login.
    enabled,
    /// Registered, but the user still has to allow it in the system settings.
    requiresApproval,
    /// The system cannot find the application's login item.
    notFound,
};

/// Why a login-item change failed, in words fit to show the user.
struct LoginItemError {
    std::string message;
};

/** Opening the application itself at login. Main queue only. */
class LoginItems {
public:
    virtual ~LoginItems() = default;

    virtual LoginItemStatus status() const = 0;
    /** Registers the application to open at login. Absent on success, after which the status is `enabled` or
        `requiresApproval`; else the error, and the status is unchanged. */
    virtual std::optional<LoginItemError> registerApp() = 0;
    /** Stops the application opening at login. Absent on success (the status is then `notRegistered`); else the
        error, and the status is unchanged. */
    virtual std::optional<LoginItemError> unregisterApp() = 0;
};

} // namespace quarrow
