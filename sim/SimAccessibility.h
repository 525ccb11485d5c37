#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/Accessibility.h"
#include "platform/Duration.h"
#include "platform/Runtime.h"

namespace quarrow::sim {

class AppRegistry;
class ElementNode;
class SimPermissions;
class WindowServer;

/** The accessibility interface of the simulated Mac, and its controls: the permission, what calls cost and how they
    fail.

    Structural attributes come from the window server and the application registry: "AXParent", "AXChildren",
    "AXWindow", "AXTopLevelUIElement", "AXPosition", "AXSize", "AXFrame" and "AXFocused" of every element;
    "AXWindows", "AXFocusedWindow", "AXMainWindow", "AXFocusedUIElement", "AXFrontmost", "AXMenuBar" and "AXTitle"
    of an application; "AXMain" of a window; "AXFocusedApplication" and "AXFocusedUIElement" of the system-wide
    element. Every other attribute is what the element's node stores.

    Writes go to the node's `onSetAttribute` hook first. Without one (or when it lets the write through), the world
    gives "AXFocused" (true moves the focus), "AXMain" (raises the window), "AXFrontmost" (activates the
    application), "AXSelected" and "AXSelectedRows" (kept consistent between a list and its rows) their meaning,
    and stores any other attribute the node declares settable (text fields, text areas, combo boxes and search
    fields may always be given a value). A value of the wrong type is `illegalArgument`, a write the element does not
    take `attributeUnsupported`. Actions go to `onAction` first; "AXRaise" raises a window; other actions the node
    lists succeed without effect; the rest are `actionUnsupported`.

    Calls cost the latency set for the application that owns the element, spent with the clock's `sleepFor` on the
    calling queue; a latency above the messaging time-out fails the call with `cannotComplete` once the time-out has
    passed. A read of several attributes is one call: it costs one latency, counts once and fails as a whole. The grant
   lives in the privacy database (`SimPermissions`) until another source is set; without it reads, writes, actions and
   hit tests answer `apiDisabled`.

    Thread safety: every method may be called from any queue or from the driver; state is guarded by the world's
    lock, shared with the other rooms. The lock is never held while a call spends its latency, nor while the prompt
    hook runs. */
class SimAccessibility final : public Accessibility {
public:
    SimAccessibility(std::recursive_mutex& mutex, Clock& clock, WindowServer& windows, AppRegistry& apps,
        SimPermissions& permissions);

    AXElement systemWide() override;
    AXElement application(std::int32_t pid) override;
    AXError setMessagingTimeout(const AXElement& element, double seconds) override;
    AXResult<AXElement> elementAtPosition(const AXElement& root, float x, float y) override;
    AXResult<std::int32_t> pid(const AXElement& element) override;
    AXResult<AXValue> copyAttribute(const AXElement& element, const std::string& name) override;
    AXResult<std::vector<AXResult<AXValue>>> copyMultipleAttributes(
        const AXElement& element, const std::vector<std::string>& names) override;
    AXResult<AXElementList> copyAttributeValues(
        const AXElement& element, const std::string& name, std::size_t index, std::size_t maxCount) override;
    AXResult<std::size_t> attributeCount(const AXElement& element, const std::string& name) override;
    AXError setAttribute(const AXElement& element, const std::string& name, const AXValue& value) override;
    AXError performAction(const AXElement& element, const std::string& action) override;
    bool isProcessTrusted(bool prompt) override;

    // Controls.

    /// Sets the grant in the privacy database (and the flag a null grant source goes back to).
    void setAccessibilityGranted(bool isGranted);
    /** Makes the grant follow another source, asked at every call (the privacy database until changed); null goes
        back to the flag of `setAccessibilityGranted`. The source is called under the world's lock: it must not call
        into the world. */
    void setAccessibilityGrantSource(std::function<bool()> source);
    bool isAccessibilityGranted() const;
    /// How many times the program asked the system to prompt for the permission.
    std::size_t accessibilityPromptCount() const;
    /// Called (without the world's lock) each time the program asks for the prompt while untrusted.
    void setOnAccessibilityPrompt(std::function<void()> onPrompt);
    /// Every call to an application costs `latency`; for all applications, or one that runs.
    void setAXLatency(Duration latency, std::optional<std::int32_t> pid = std::nullopt);
    /// Calls to an application fail with `error` (after its latency); for all applications, or one that runs.
    void setAXFailure(AXError error, std::optional<std::int32_t> pid = std::nullopt);
    /// Accessibility answers at once again; for all applications (every setting cleared), or one.
    void setAXNormal(std::optional<std::int32_t> pid = std::nullopt);
    /// The process-wide messaging time-out (six seconds until the program sets one).
    Duration messagingTimeout() const;

    struct AXStats {
        /// Calls that messaged an application.
        std::uint64_t calls = 0;
        /// Elements looked at by hit tests.
        std::uint64_t nodesVisited = 0;
        /// Calls that gave up at the messaging time-out.
        std::uint64_t timeouts = 0;
    };
    AXStats axStats() const;
    void resetAXStats();

private:
    /// What calls to one application cost; it ends with the process.
    struct AppSetting {
        std::optional<Duration> latency;
        /// Whether `failure` overrides the setting for all applications.
        bool hasOwnFailure = false;
        std::optional<AXError> failure;
    };
    /// What an accessibility call to one application costs and whether it fails.
    struct CallCost {
        Duration latency{};
        std::optional<AXError> failure;
    };

    /// The element a handle refers to while it is live, or why it is not.
    struct Target {
        std::shared_ptr<ElementNode> node;
        std::int32_t pid = 0;
        AXError error = AXError::success;
    };
    Target resolve(const AXElement& element) const;
    /** Resolves the element, spends the owning application's latency (without the lock) and, when the call goes
        through, runs `answer` under the lock with the node, which is checked again after the wait. */
    AXError message(const AXElement& element, const std::function<AXError(ElementNode& node)>& answer);
    /// Spends what a call to `pid` costs; the call's error when it fails or times out.
    AXError spend(std::int32_t pid, const std::shared_ptr<ElementNode>& node);

    std::optional<AXValue> read(ElementNode& node, const std::string& name, AXError& error);
    /// The values of a list attribute from `index`, at most `maxCount`; null when the attribute is not a list.
    std::optional<AXElementList> readList(
        ElementNode& node, const std::string& name, std::size_t index, std::size_t maxCount, AXError& error);
    std::optional<std::size_t> countList(ElementNode& node, const std::string& name);
    AXError write(ElementNode& node, const std::string& name, const AXValue& value);
    AXError act(ElementNode& node, const std::string& action);

    // Under the lock.
    bool isTrustedLocked() const { return grantSource ? grantSource() : isTrusted; }
    /// The setting of a running application, made when `makes`; null for one that does not run.
    AppSetting* settingOf(std::int32_t pid, bool makes);
    CallCost callCost(std::int32_t pid);

    std::recursive_mutex& mutex;
    Clock& clock;
    WindowServer& windows;
    AppRegistry& apps;
    SimPermissions& permissions;
    std::shared_ptr<ElementNode> systemWideNode;

    bool isTrusted = true;
    std::function<bool()> grantSource;
    std::size_t prompts = 0;
    std::function<void()> onPrompt;
    Duration globalLatency{};
    std::optional<AXError> globalFailure;
    /// By the id of the application's element, so a setting ends with its process even when the pid comes back.
    std::map<std::uint64_t, AppSetting> appSettings;
    Duration timeout = seconds(6);
    AXStats stats;
};

} // namespace quarrow::sim
