/*
 * Reads, asks for and resets the grants through ports handed in with each call, and builds the
 * links to the settings pane. Nothing is remembered here, so a caller must ask again to notice
 * that a grant changed. openPrivacySettings goes through privacySettingsURL, so text that does not
 * parse never reaches the workspace.
 */
#include "ui/PrivacyGrants.h"

#include <boost/url/parse.hpp>

#include "platform/Accessibility.h"
#include "platform/Permissions.h"
#include "platform/ProcessRunner.h"
#include "platform/Workspace.h"
#include "values/BundleIdentifiers.h"

namespace quarrow::PrivacyGrants {

namespace {
/// The system settings' URL of the Privacy & Security pane; the anchor is its query.
constexpr std::string_view privacyPane = "x-apple.systempreferences:com.apple.preference.security?";
} // namespace

bool isTrusted(const Ports& ports, bool prompt)
{
    return ports.privacy ? ports.privacy->isProcessTrusted(prompt) : ports.accessibility.isProcessTrusted(prompt);
}

FinderAccess finderAccessFor(std::int32_t status)
{
    switch (status) {
    case automationStatus::granted:
        return FinderAccess::granted;
    case automationStatus::consentRequired:
        return FinderAccess::notAsked;
    case automationStatus::notPermitted:
        return FinderAccess::denied;
    // A code other than the three above is reported as unknown, not as a refusal.
    default:
        return FinderAccess::unknown;
    }
}

FinderAccess finderAccess(const Ports& ports, bool ask)
{
    if (!ports.privacy)
        return FinderAccess::unknown;
    return finderAccessFor(ports.privacy->automationPermission(std::string(bundleId::finder), ask));
}

void resetPermissions(ProcessRunner* processes, const std::string& bundleIdentifier)
{
    if (!processes)
        return;
    for (auto service : resetServices)
        processes->run(resetToolPath, {"reset", std::string(service), bundleIdentifier});
}

std::optional<std::string> privacySettingsURL(std::string_view anchor)
{
    std::string text(privacyPane);
    text += anchor;
    // The joined text is checked, not the anchor alone: an anchor holding a space, for instance,
    // fails to parse and gives an absent result.
    if (!boost::urls::parse_uri(text))
        return std::nullopt;
    return text;
}

void openPrivacySettings(Workspace& workspace, std::string_view anchor)
{
    if (auto url = privacySettingsURL(anchor))
        workspace.openURL(*url);
}

} // namespace quarrow::PrivacyGrants
