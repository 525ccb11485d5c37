#pragma once

#include "platform/Permissions.h"

namespace quarrow {

/** The grants of a program on a Linux desktop. Reading other applications' windows needs the session's assistive
    technologies switched on (`org.a11y.Status` `IsEnabled` of the accessibility bus launcher, `org.a11y.Bus` on the
    session bus); that switch serves every application of the session, so it is the accessibility grant here. Moving
    windows needs nothing more: the automation consent is always granted.

    Each read is one call on the session bus, which gives up after half a second; a session without the launcher
    reads as not trusted. Safe from any queue. */
class AtspiPermissions final : public PrivacyPermissions {
public:
    /// Whether assistive technologies are on. Asking (`prompt`) changes nothing: the user switches them on.
    bool isProcessTrusted(bool prompt) override;
    /// Always `automationStatus::granted`: nothing asks for consent to move another application's window.
    std::int32_t automationPermission(const std::string& bundleIdentifier, bool askUserIfNeeded) override;
    AccessibilityGrant accessibilityGrant() const override { return AccessibilityGrant::sessionSwitch; }
    /// Sets `IsEnabled` to true; answers whether the launcher took it and now reads it so.
    bool switchOnAccessibility() override;
};

} // namespace quarrow
