#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/BuildSettings.h"
#include "platform/Duration.h"
#include "platform/Permissions.h"

namespace quarrow {
class Runtime;
}

namespace quarrow::sim {

/// A stored automation consent for one target application.
enum class AutomationConsent { notAsked, granted, denied };

/// What the simulated user does when the system asks them to grant accessibility.
struct AccessibilityPromptAnswer {
    enum class Kind {
        /// Closes the prompt; nothing changes.
        ignore,
        /// Opens the system settings and switches the grant on, `after` the prompt appeared.
        grant,
    };
    Kind kind = Kind::ignore;
    Duration after{};
};

/// What the simulated user does when the system asks for consent to control an application.
struct AutomationPromptAnswer {
    enum class Kind {
        /// Clicks Allow `after` the question appeared.
        allow,
        /// Clicks Don’t Allow `after` the question appeared.
        deny,
        /// Leaves the question open until the control surface answers it (`answerAutomationPrompt`).
        waitForUser,
    };
    Kind kind = Kind::waitForUser;
    Duration after{};
};

/** The simulated Mac's privacy database for this program: its accessibility grant and its consents to control
    other applications, with the prompts the simulated user answers.

    A fresh database holds no grant: accessibility is off and every target reads `notAsked`. An automation
    question that is already showing is not shown twice: every caller asking at the same time waits for the one
    answer. Waiting polls in virtual time on the runtime's clock. Safe to use from any queue; the runtime must
    outlive it. */
class SimPermissions final : public PrivacyPermissions {
public:
    /// `clientBundleIdentifier` is this program's: resets name it.
    explicit SimPermissions(Runtime& runtime, std::string clientBundleIdentifier = build::bundleIdentifier);
    ~SimPermissions() override;
    SimPermissions(const SimPermissions&) = delete;
    SimPermissions& operator=(const SimPermissions&) = delete;

    bool isProcessTrusted(bool prompt) override;
    std::int32_t automationPermission(const std::string& bundleIdentifier, bool askUserIfNeeded) override;

    // Control surface.
    const std::string& clientBundleIdentifier() const { return client; }
    /// `permission accessibility granted|denied`.
    void setAccessibilityGranted(bool granted);
    bool isAccessibilityGranted() const;
    /// The stored consent for `target` (`permission finder granted|denied|not-asked` for "com.apple.finder").
    void setAutomationConsent(const std::string& target, AutomationConsent consent);
    AutomationConsent automationConsent(const std::string& target) const;
    /** Makes every check about `target` fail with `code` (`permission finder unknown`: -600, Finder not running),
        whatever is stored; `nullopt` lets checks answer again. */
    void setAutomationFailure(const std::string& target, std::optional<std::int32_t> code);
    void setAccessibilityPromptAnswer(AccessibilityPromptAnswer answer);
    void setAutomationPromptAnswer(AutomationPromptAnswer answer);
    /// Whether a consent question is on screen, waiting for the simulated user.
    bool isAutomationPromptShowing() const;
    /// Answers the question on screen; false when none is showing.
    bool answerAutomationPrompt(bool allow);
    /// How often the accessibility prompt and the consent question were shown.
    int accessibilityPromptCount() const;
    int automationPromptCount() const;

    /** The privacy reset tool's work: forgets the grants of `service` ("Accessibility", "AppleEvents" or "All") for
        the client `bundleIdentifier`, or for every client when it is empty. Grants of other clients are not kept
        here, so resetting one changes nothing. False for a service the database does not know. */
    bool reset(const std::string& service, const std::string& bundleIdentifier);

private:
    struct State;

    Runtime& runtime;
    std::string client;
    std::shared_ptr<State> state;
};

} // namespace quarrow::sim
