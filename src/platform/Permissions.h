#pragma once

#include <cstdint>
#include <string>

namespace quarrow {

/// The answers of an automation-consent check, in the system's status codes.
namespace automationStatus {
/// Apple events may be sent.
inline constexpr std::int32_t granted = 0;
/// The user has not been asked yet; asking would show the consent question.
inline constexpr std::int32_t consentRequired = -1744;
/// The user refused, or switched the consent off afterwards.
inline constexpr std::int32_t notPermitted = -1743;
/// The target application is not running, so it cannot be asked about.
inline constexpr std::int32_t targetNotRunning = -600;
/// The target cannot be named (an empty bundle identifier).
inline constexpr std::int32_t invalidTarget = -50;
} // namespace automationStatus

/** The privacy grants of this process: trust for the accessibility interface, and consent to control other
    applications with Apple events. Safe to use from any queue. */
class PrivacyPermissions {
public:
    /// How the user gives the accessibility grant on this system.
    enum class AccessibilityGrant {
        /// To this application, in the system's privacy settings, after the system's own prompt.
        perApplication,
        /// For the whole session, by switching the desktop's assistive technologies on, which the program may do.
        sessionSwitch,
    };

    virtual ~PrivacyPermissions() = default;

    virtual AccessibilityGrant accessibilityGrant() const { return AccessibilityGrant::perApplication; }
    /** With a session switch, switches the desktop's assistive technologies on and answers whether the desktop took
        it; applications started before may join only once started again. Elsewhere nothing, and false. */
    virtual bool switchOnAccessibility() { return false; }

    /** Whether this process is trusted to use the accessibility interface. With `prompt`, an untrusted process also
        makes the system ask the user to grant it; the call does not wait for the answer, so it still says false. */
    virtual bool isProcessTrusted(bool prompt) = 0;

    /** Whether this process may send Apple events of every class and id to the application `bundleIdentifier`: one
        of `automationStatus`, or another code when the check itself fails. Without `askUserIfNeeded` it never asks.
        With it, a consent the user has not given or refused yet is asked: the call blocks its queue until the user
        answers and reports the answer. */
    virtual std::int32_t automationPermission(const std::string& bundleIdentifier, bool askUserIfNeeded) = 0;
};

} // namespace quarrow
