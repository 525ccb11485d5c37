#include <algorithm>

#include <gtest/gtest.h>

#include "DesktopSession.h"
#include "context/AXRead.h"
#include "host/linux/AtspiAccessibility.h"
#include "host/linux/AtspiWorkspace.h"

namespace quarrow::test {
namespace {

/// How many top-level windows the application of `pid` shows on the accessibility bus.
std::size_t windowCount(Accessibility& ax, std::int32_t pid)
{
    auto count = ax.attributeCount(ax.application(pid), "AXWindows");
    return count ? *count.value : 0;
}

/** Native Wayland windows, which XWayland's display does not show: the applications, the active one, its focused
    window and raising are read from the accessibility bus alone. A window is focused as a user would, by a click
    through mutter's remote desktop. */
class WaylandWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        accessibility = AtspiAccessibility::openOnWayland(*session.x11);
        ASSERT_TRUE(accessibility) << "no accessibility bus: run the test through tests/linux/wayland-session";
        workspace = std::make_unique<AtspiWorkspace>(*accessibility, urls);
    }

    /** Clicks the middle of the screen, where mutter places a lone new window; the first key press gives mutter's
        seat the keyboard whose focus makes a Wayland window active. The remote desktop session, and so that
        keyboard, lasts as long as the test. */
    void clickMiddleOfScreen()
    {
        pointer = std::make_unique<LaunchedApp>(std::vector<std::string>{
            QUARROW_REMOTE_DESKTOP, "key", "Shift", "click", "640", "400", "key", "Shift", "hold"});
    }

    std::unique_ptr<LaunchedApp> pointer;
    DesktopSession session;
    X11Workspace urls{*session.x11};
    std::unique_ptr<AtspiAccessibility> accessibility;
    std::unique_ptr<AtspiWorkspace> workspace;
};

TEST_F(WaylandWorkspaceTest, TheClickedWindowIsTheFrontmostApplicationsFocusedWindowAndRaises)
{
    LaunchedApp thunar({"thunar"});
    auto& ax = *accessibility;
    ASSERT_TRUE(session.waitUntil([&] { return windowCount(ax, thunar.pid()) > 0; }))
        << "Thunar shows no window on the accessibility bus";
    clickMiddleOfScreen();
    ASSERT_TRUE(session.waitUntil([&] {
        auto front = workspace->frontmostApplication();
        return front && front->pid == thunar.pid();
    })) << "the clicked Thunar window never became active";

    const auto apps = workspace->runningApplications();
    auto listed = std::find_if(apps.begin(), apps.end(), [&](const auto& app) { return app.pid == thunar.pid(); });
    ASSERT_NE(listed, apps.end());
    EXPECT_TRUE(listed->isActive);

    auto app = ax.application(thunar.pid());
    auto window = AXRead::element(ax, app, "AXFocusedWindow");
    ASSERT_TRUE(window);
    EXPECT_EQ(AXRead::text(ax, *window, "AXRole"), "AXWindow");
    EXPECT_EQ(AXRead::boolean(ax, app, "AXFrontmost"), true);
    EXPECT_EQ(ax.performAction(*window, "AXRaise"), AXError::success);
    EXPECT_TRUE(workspace->activate(thunar.pid()));
}

} // namespace
} // namespace quarrow::test
