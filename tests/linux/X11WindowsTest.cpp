// Xlib's macros would break GoogleTest's own names: GoogleTest comes first.
// clang-format off
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include "DesktopSession.h"
#include "host/linux/X11InputState.h"
#include "host/linux/X11Screens.h"
#include "host/linux/X11WindowList.h"
#include "host/linux/X11Workspace.h"

namespace quarrow::test {
namespace {

// Checks the window list, the workspace, the screens and the input state against a live X server
// and real applications. The list and the workspace share the session's connection, so the session
// has to be declared before them. Other programs change the desktop in their own time, so results
// that depend on them are waited for.
class X11WindowsTest : public ::testing::Test {
protected:
    DesktopSession session;
    X11WindowList windows{*session.x11};
    X11Workspace workspace{*session.x11};
};

// Relies on the test server having a single monitor of 1280 by 800, which is then the main one and
// starts at (0, 0).
TEST_F(X11WindowsTest, ScreensAreTheServersMonitorsWithTheOriginAtTheMainOne)
{
    auto screens = X11Screens(*session.x11).screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 1280, 800));
    EXPECT_FALSE(screens[0].visibleFrame.isEmpty());
}

TEST_F(X11WindowsTest, InputStateReportsThePointerAndTheButtonsHeldAsTheServerSeesThem)
{
    X11InputState input(*session.x11);
    auto user = X11Connection::open();
    ASSERT_TRUE(user);
    XTestFakeMotionEvent(user->display(), -1, 321, 234, CurrentTime);
    // The left button: the window manager opens its menus for the others on the bare desktop.
    XTestFakeButtonEvent(user->display(), 1, True, CurrentTime);
    XFlush(user->display());
    // The input was only flushed from another connection, so the server may not have handled it
    // yet. The state is asked repeatedly until it matches.
    EXPECT_TRUE(session.waitUntil([&] { return input.pointerLocation() == session.x11->toGlobal(321, 234); }));
    // Equality means the left button and no other. This check does not end the test on failure, so
    // the button is still released below.
    EXPECT_TRUE(session.waitUntil([&] { return input.pressedMouseButtons() == pressedButton::left; }));
    XTestFakeButtonEvent(user->display(), 1, False, CurrentTime);
    XFlush(user->display());
    EXPECT_TRUE(session.waitUntil([&] { return input.pressedMouseButtons() == 0; }));
}

TEST_F(X11WindowsTest, AFileManagerWindowIsListedWithItsProcessTitleAndFrameAndCanBeActivated)
{
    ScratchFolder folder("Window list");
    LaunchedApp thunar({"thunar", folder.path()});
    ASSERT_GT(thunar.pid(), 0);
    auto number = session.waitForWindow(thunar.pid());
    ASSERT_TRUE(number);

    std::optional<WindowInfo> entry;
    // A window can appear before its final title is set, so the entry is read again until the
    // title contains the folder's name.
    ASSERT_TRUE(session.waitUntil([&] {
        entry = windows.info(*number);
        return entry && entry->name && entry->name->find("Window list") != std::string::npos;
    })) << "title: "
        << (entry && entry->name ? *entry->name : "none");
    EXPECT_EQ(entry->ownerPid, thunar.pid());
    EXPECT_EQ(entry->ownerName, "Thunar");
    EXPECT_EQ(entry->layer, windowLevel::normal);
    ASSERT_TRUE(entry->bounds);
    EXPECT_FALSE(entry->bounds->isEmpty());
    auto client = session.x11->rootRect(*number);
    ASSERT_TRUE(client);
    // The frame holds the window and the decorations the window manager draws around it.
    EXPECT_LE(entry->bounds->minY(), client->minY());
    EXPECT_GE(entry->bounds->maxY(), client->maxY());
    // The client rectangle is in root coordinates, while windowAt() is asked in the program's
    // global ones, hence the conversion.
    const auto centre = session.x11->toGlobal(client->midX(), client->midY());
    std::optional<WindowInfo> atCentre;
    EXPECT_TRUE(session.waitUntil([&] {
        atCentre = windows.windowAt(centre);
        // The hit must name the application's own window, the same number as in the list, and not
        // the decoration around it.
        return atCentre && atCentre->number == *number;
    }));

    std::optional<RunningApplication> app;
    ASSERT_TRUE(session.waitUntil([&] { return (app = workspace.application(thunar.pid())).has_value(); }));
    EXPECT_EQ(app->name, "Thunar");
    EXPECT_EQ(app->bundleIdentifier, "org.xfce.Thunar");

    // A second application comes to the front; activating the first brings it back.
    LaunchedApp other({"zenity", "--info", "--text=in front"});
    ASSERT_TRUE(session.waitForWindow(other.pid()));
    // Without waiting for the second application to be in front, the check after activate() could
    // succeed although nothing had changed.
    ASSERT_TRUE(session.waitUntil([&] {
        auto front = workspace.frontmostApplication();
        return front && front->pid == other.pid();
    }));
    EXPECT_TRUE(workspace.activate(thunar.pid()));
    // A true result from activate() is not taken as proof: the change of the front application is
    // waited for separately.
    EXPECT_TRUE(session.waitUntil([&] {
        auto front = workspace.frontmostApplication();
        return front && front->pid == thunar.pid();
    }));
    auto listed = windows.onScreenWindows();
    ASSERT_TRUE(listed);
    ASSERT_FALSE(listed->empty());
    EXPECT_EQ(listed->front().ownerPid, thunar.pid()) << "the active window is listed first";
    // A process number expected to belong to no application, so there is nothing to activate and
    // the call must report failure.
    EXPECT_FALSE(workspace.activate(999'999));
}

} // namespace
} // namespace quarrow::test
