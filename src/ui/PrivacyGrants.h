#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow {
class Accessibility;
class PrivacyPermissions;
class ProcessRunner;
class Workspace;
} // namespace quarrow

/** The program's two grants (the accessibility permission and consent to control Finder): checking, asking for and
    resetting them, and opening the system settings where the user switches them. */
namespace quarrow::PrivacyGrants {

/// What the system says about controlling Finder.
enum class FinderAccess { granted, notAsked, denied, unknown };

/// The ports the grants are read and changed through. Without a privacy port, the accessibility port answers trust.
struct Ports {
    PrivacyPermissions* privacy = nullptr;
    Accessibility& accessibility;
};

/// The privacy reset tool and the services it resets, in order.
inline constexpr const char* resetToolPath = "/usr/bin/tccutil";
inline constexpr std::string_view resetServices[] = {"Accessibility", "AppleEvents"};
/// The anchors of the Privacy & Security pane the setup window opens.
inline constexpr const char* accessibilityAnchor = "Privacy_Accessibility";
inline constexpr const char* automationAnchor = "Privacy_Automation";

/** Whether the accessibility permission is granted. With `prompt`, an ungranted one also makes the system show its
    prompt; the answer is still false then. */
bool isTrusted(const Ports& ports, bool prompt);

/** Whether Finder may be controlled by Apple events. With `ask`, a consent not yet given or refused is asked: the call
    blocks until the user answers. Never call it with `ask` on the main queue. */
FinderAccess finderAccess(const Ports& ports, bool ask);

/// The answer a consent check's status code stands for.
FinderAccess finderAccessFor(std::int32_t status);

/** Forgets both grants of `bundleIdentifier` with the privacy reset tool, one service after the other, waiting for
    each run. A tool that cannot be launched (or no process port) is ignored: the next check shows the real state. */
void resetPermissions(ProcessRunner* processes, const std::string& bundleIdentifier);

/// The URL of the Privacy & Security pane at `anchor`; absent when the text does not form a URL.
std::optional<std::string> privacySettingsURL(std::string_view anchor);

/// Opens the Privacy & Security pane at `anchor`; nothing when it does not form a URL.
void openPrivacySettings(Workspace& workspace, std::string_view anchor);

} // namespace quarrow::PrivacyGrants
