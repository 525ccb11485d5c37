#include "host/linux/AtspiPermissions.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace quarrow::test {
namespace {

/// Sets the session's accessibility switch as a settings panel would, through the bus launcher.
bool setSwitch(bool on)
{
    const std::string command = std::string("gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus "
                                            "--method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<")
        + (on ? "true" : "false") + ">' >/dev/null";
    return std::system(command.c_str()) == 0;
}

TEST(AtspiPermissionsTest, TrustIsTheSessionSwitchWhichAskingLeavesAloneAndSwitchingOnTurnsOn)
{
    AtspiPermissions permissions;
    EXPECT_EQ(permissions.accessibilityGrant(), PrivacyPermissions::AccessibilityGrant::sessionSwitch);
    EXPECT_EQ(permissions.automationPermission("thunar", true), automationStatus::granted);
    ASSERT_TRUE(permissions.isProcessTrusted(false));

    ASSERT_TRUE(setSwitch(false));
    EXPECT_FALSE(permissions.isProcessTrusted(false));
    EXPECT_FALSE(permissions.isProcessTrusted(true));
    EXPECT_FALSE(permissions.isProcessTrusted(false));

    EXPECT_TRUE(permissions.switchOnAccessibility());
    EXPECT_TRUE(permissions.isProcessTrusted(false));
    // The rest of the session's tests need it on, whatever happened above.
    setSwitch(true);
}

} // namespace
} // namespace quarrow::test
