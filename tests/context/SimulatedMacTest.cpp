// The detector against the simulated Mac's Finder, Open/Save dialogs, Maya and desktop.

#include <string>
#include <vector>

#include "context/DetectorFixture.h"
#include "sim/Editor.h"
#include "sim/Finder.h"
#include "sim/Maya.h"
#include "sim/SimPermissions.h"
#include "sim/SimScripting.h"

namespace quarrow::test {
namespace {

using sim::DialogSetup;
using sim::FinderView;

// Covers x 100 to 900 and y 100 to 600. Tests that open a window with this frame click at fixed
// points, so a change here means checking those points too.
constexpr Rect windowFrame{100, 100, 800, 500};
/// On empty space of a Finder window's list (the frame above).
constexpr Point finderListSpace{500, 500};
// Covers x 200 to 900 and y 150 to 600; the first-row point below lies 55 under its top edge.
constexpr Rect dialogFrame{200, 150, 700, 450};
/// On the first row of an open dialog's file list (the frame above).
constexpr Point dialogFirstRow{500, 205};

/** Home holds Documents (with report.txt), Projects and an empty folder; Finder's sidebar lists Documents and
    Projects, the startup disk, a share of the server "nas" and the tag "Red". The detector has the scripting port. */
class SimulatedMacTest : public DetectorFixture {
protected:
    SimulatedMacTest()
    {
        world.files().createDirectories(home + "/Projects/Alpha");
        world.files().createDirectories(home + "/Empty");
        world.files().writeAtomically(home + "/Documents/report.txt", {});
        // The share's host is nas.lan, while the tests expect the place under the short name
        // "nas".
        world.volumes().addMount({"/Volumes/Media", "//alex@nas.lan/Media", false, "smbfs"});
        finder.setSidebarFavorites({home + "/Documents", home + "/Projects"});
        finder.setSidebarVolumes({"/"});
        finder.setFavoriteTags({"Red"});
        // The base fixture holds only a pointer, which a test can set to null to run the detector
        // without scripting.
        scripting = &simScripting;
    }

    std::string url(const std::string& path) { return sim::Finder::fileURL(path); }

    // Category and level both have to match, so lines that other parts log during a detection do
    // not upset the counts in the tests.
    std::vector<std::string> navigateLog(LogLevel level)
    {
        std::vector<std::string> out;
        for (const auto& record : log->records())
            if (record.category == "Navigate" && record.level == level)
                out.push_back(record.message);
        return out;
    }

    std::string home = world.homeFolder();
    sim::Finder finder{world};
    sim::SimScripting simScripting{world, finder};
    sim::Editor editor{world};
    sim::Maya maya{world};
};

TEST_F(SimulatedMacTest, AFinderWindowsDocumentIsItsFolderWithoutAScript)
{
    // The last value decides whether the window offers its folder as a document. With true the
    // detector reads the folder from the window, which is why the script count stays 0 below.
    finder.addWindow({"w", windowFrame, home + "/Projects", FinderView::list, true});
    auto result = detectAndResolve(finderListSpace);
    EXPECT_EQ(result.context, ClickContext::finderWindow);
    // The details run from the element that was hit outwards to the window: the application, a
    // bar, then the roles, with the window's subrole after a slash.
    EXPECT_EQ(result.details, "com.apple.finder | AXOutline ← AXScrollArea ← AXSplitGroup ← AXWindow/AXStandardWindow");
    EXPECT_EQ(result.window, window("w"));
    EXPECT_EQ(result.pid, world.apps().finderPid());
    EXPECT_EQ(result.hitRole, "AXOutline");
    // A file URL that ends in a slash, although the path given to the window has none.
    EXPECT_EQ(result.folder, "file:///Users/alex/Projects/");
    EXPECT_FALSE(result.place);
    EXPECT_EQ(simScripting.scriptCount(), 0u);
}

TEST_F(SimulatedMacTest, AFinderWindowWithoutADocumentIsRaisedAndAskedForItsFolder)
{
    finder.addWindow({"back", windowFrame, home + "/Documents", FinderView::list, false});
    finder.addWindow({"front", {300, 100, 800, 500}, home + "/Projects", FinderView::list, true});
    // The front window starts at x 300, so x 150 hits the part of the back window that it leaves
    // uncovered.
    auto result = detect({150, 400});
    EXPECT_EQ(result.window, window("back"));
    EXPECT_FALSE(result.folder);

    // Detection alone leaves the folder empty; this second step fills it in. The script asks about
    // the front Finder window, so the window that was hit has to be raised first. Without the
    // raise the answer would be Projects, the folder of the other window.
    ContextDetector::resolveFolder(ports(), result);
    EXPECT_EQ(result.folder, "file:///Users/alex/Documents/");
    EXPECT_FALSE(result.place);
    EXPECT_EQ(finder.windowIds().front(), "back");
    EXPECT_EQ(simScripting.scriptCount(), 1u);
}

TEST_F(SimulatedMacTest, AFinderWindowWithoutAFolderGetsThePlaceItsTitleNames)
{
    // The two flags take away the means of asking Finder: one denies the permission for
    // automation, the other removes the scripting port.
    struct Case {
        const char* what;
        sim::FinderTarget target;
        std::optional<Place> place;
        bool deniesAutomation = false;
        bool hasScripting = true;
    };
    // Places come from the window's title, so Recents is found even without a scripting port. The
    // folder case ends with neither a folder nor a place: the script is denied, and the title
    // "Projects" belongs to a sidebar favorite, which is not a place.
    const Case cases[] = {
        {"Recents", sim::Location::recents(), Place::recents()},
        {"a server listed under Locations", sim::Location::server("nas"), Place::server("nas")},
        {"a tag listed under Tags", sim::Location::tag("Red"), Place::tag("Red")},
        {"a folder listed under Favorites, when Finder cannot be asked", home + "/Projects", std::nullopt, true},
        {"without a scripting port", sim::Location::recents(), Place::recents(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in each round because the cases share one world; a denial would otherwise carry over
        // to the next case.
        world.permissions().setAutomationConsent(
            "com.apple.finder", c.deniesAutomation ? sim::AutomationConsent::denied : sim::AutomationConsent::granted);
        scripting = c.hasScripting ? &simScripting : nullptr;
        finder.addWindow({"w", windowFrame, c.target, FinderView::list, false});
        // Leaves only the lines of this case, so that exactly one can be expected below.
        log->clear();

        auto result = detectAndResolve(finderListSpace);
        EXPECT_EQ(result.context, ClickContext::finderWindow);
        EXPECT_FALSE(result.folder);
        EXPECT_EQ(result.place, c.place);
        auto lines = navigateLog(LogLevel::info);
        if (c.hasScripting) {
            ASSERT_EQ(lines.size(), 1u);
            // The reason is masked because this test leaves private log values hidden; the next
            // test shows them and checks the error.
            EXPECT_EQ(lines[0], "No folder for front Finder window: <private>");
        } else {
            // Without a port no script is tried, so there is no failure to log.
            EXPECT_TRUE(lines.empty());
        }
        finder.closeWindow("w");
    }
}

TEST_F(SimulatedMacTest, AFailedFinderScriptIsLoggedWithItsError)
{
    // Without this the part of the line that holds the error would read "<private>".
    world.logs().setShowsPrivate(true);
    world.permissions().setAutomationConsent("com.apple.finder", sim::AutomationConsent::denied);
    finder.addWindow({"w", windowFrame, home + "/Projects", FinderView::list, false});
    auto result = detectAndResolve(finderListSpace);
    EXPECT_FALSE(result.folder);
    auto lines = navigateLog(LogLevel::info);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("No folder for front Finder window: ")) << lines[0];
    // The error number of the refused script closes the line, so a denied permission can be
    // recognised from the log.
    EXPECT_TRUE(lines[0].ends_with(" (-1743)")) << lines[0];
}

TEST_F(SimulatedMacTest, DialogsAreKnownByTheirIdentifierOrWherePopupExceptInStandardWindows)
{
    struct Case {
        const char* what;
        DialogSetup::Style style;
        bool hasIdentifier;
        ClickContext context;
        const char* details;
    };
    // The part of the details that all cases share; each case adds the container at the end of the
    // chain.
    const std::string list = "com.apple.TextEdit | AXStaticText ← AXRow ← AXOutline ← AXScrollArea ← AXSplitGroup ← ";
    // Each of the three styles comes with and without an identifier. Only a standard window
    // without one is not taken for a file dialog: there the Where popup alone is not enough, while
    // for a sheet or a dialog window it is.
    const Case cases[] = {
        {"an identified sheet", DialogSetup::Style::sheet, true, ClickContext::fileDialog, "AXSheet"},
        {"a sheet without identifier", DialogSetup::Style::sheet, false, ClickContext::fileDialog, "AXSheet"},
        {"an identified dialog window", DialogSetup::Style::window, true, ClickContext::fileDialog,
            "AXWindow/AXDialog"},
        {"a dialog window without identifier", DialogSetup::Style::window, false, ClickContext::fileDialog,
            "AXWindow/AXDialog"},
        {"an identified standard window", DialogSetup::Style::standardWindow, true, ClickContext::fileDialog,
            "AXWindow/AXStandardWindow"},
        {"a standard window without identifier", DialogSetup::Style::standardWindow, false, ClickContext::other,
            "AXWindow/AXStandardWindow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& element = editor.openDialog({.id = c.what,
            .frame = dialogFrame,
            .style = c.style,
            .target = home + "/Documents",
            .hasIdentifier = c.hasIdentifier});
        AXElement dialog;
        {
            // The handle is read under the world's lock. The block ends before the detection
            // starts, so that it does not run with the lock still held.
            auto guard = world.lock();
            dialog = element.handle();
        }
        auto result = detectAndResolve(dialogFirstRow);
        EXPECT_EQ(result.context, c.context);
        EXPECT_EQ(result.details, list + c.details);
        EXPECT_EQ(result.window, dialog);
        EXPECT_EQ(result.pid, *world.apps().pidOf("com.apple.TextEdit"));
        EXPECT_EQ(result.hitRole, "AXStaticText");
        // Documents holds report.txt, so the dialog lists an item from which the folder can be
        // told; the next test covers dialogs that have none.
        EXPECT_EQ(result.folder,
            c.context == ClickContext::fileDialog ? std::optional<std::string>("file:///Users/alex/Documents/")
                                                  : std::nullopt);
        EXPECT_FALSE(result.place);
        // The dialog is closed both in the editor and in the window list, because the next case
        // opens at the same frame and must not hit this one.
        editor.close(c.what);
        world.windows().closeWindow(c.what);
    }
}

TEST_F(SimulatedMacTest, ADialogWithoutItemsOfItsFolderShowsThePlaceItsWherePopupNames)
{
    struct Case {
        const char* what;
        sim::FolderOrPlace target;
        std::optional<Place> place;
    };
    // The empty folder exists but has no item that would reveal its path, and its name is not that
    // of a place, so both results stay empty.
    const Case cases[] = {
        {"Recents", sim::Location::recents(), Place::recents()},
        {"a server", sim::Location::server("nas"), Place::server("nas")},
        {"a tag", sim::Location::tag("Red"), Place::tag("Red")},
        {"an empty folder", home + "/Empty", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor.openDialog({.id = c.what, .frame = dialogFrame, .target = c.target});
        auto result = detectAndResolve(dialogFirstRow);
        EXPECT_EQ(result.context, ClickContext::fileDialog);
        EXPECT_FALSE(result.folder);
        EXPECT_EQ(result.place, c.place);
        editor.close(c.what);
        world.windows().closeWindow(c.what);
    }
}

TEST_F(SimulatedMacTest, AMayaDialogShowsTheFolderOfAnAbsoluteLookInText)
{
    auto& dialog = maya.openDialog({.id = "m", .frame = dialogFrame, .path = home + "/Projects"});
    // For dialogFrame this is (300, 170), a point on the text field of the Look In box.
    Point lookIn{dialog.frame().minX() + 100, dialog.frame().minY() + 20};
    auto result = detectAndResolve(lookIn);
    EXPECT_EQ(result.context, ClickContext::mayaDialog);
    EXPECT_EQ(result.details, "com.autodesk.Maya.2025 | AXTextField ← AXComboBox ← AXWindow/AXDialog");
    EXPECT_EQ(result.window, window("m"));
    EXPECT_EQ(result.folder, "file:///Users/alex/Projects/");

    auto field = ContextDetector::mayaPathField(ports(), window("m"));
    ASSERT_TRUE(field);
    // "scenes" is a relative path, which names no folder by itself. The dialog is still
    // recognised, but nothing can be resolved from it.
    ASSERT_EQ(world.accessibility().setAttribute(*field, "AXValue", std::string("scenes")), AXError::success);
    result = detectAndResolve(lookIn);
    EXPECT_EQ(result.context, ClickContext::mayaDialog);
    EXPECT_FALSE(result.folder);
    EXPECT_FALSE(result.place);

    // The first dialog stays open, but this one lies over it at the same frame, so the same point
    // now hits the new one. Without a Look In field it is not recognised as a Maya dialog,
    // although the application is the same.
    maya.openDialog({.id = "bare", .frame = dialogFrame, .path = home, .hasLookIn = false});
    result = detectAndResolve(lookIn);
    EXPECT_EQ(result.context, ClickContext::other);
    EXPECT_EQ(result.details, "com.autodesk.Maya.2025 | AXComboBox ← AXWindow/AXDialog");
}

TEST_F(SimulatedMacTest, TheDesktopIsFindersScrollAreaWhereNoIconIsHit)
{
    world.files().writeAtomically(home + "/Desktop/todo.txt", {});
    // The file was written directly to the simulated disk, so Finder has to look again before an
    // icon for it can be hit.
    finder.refresh();
    auto empty = detect({700, 500});
    EXPECT_EQ(empty.context, ClickContext::desktop);
    EXPECT_EQ(empty.details, "com.apple.finder | AXGroup ← AXScrollArea");
    EXPECT_EQ(empty.hitRole, "AXGroup");
    EXPECT_FALSE(empty.window);

    // An icon belongs to the same desktop, but a click on it counts as other.
    auto icon = detect({1400, 70});
    EXPECT_EQ(icon.context, ClickContext::other);
    EXPECT_EQ(icon.hitRole, "AXImage");
    EXPECT_FALSE(icon.window);

    // Resolving adds nothing to a desktop result: callers have to go by the context, as neither a
    // folder nor a place is filled in.
    ContextDetector::resolveFolder(ports(), empty);
    EXPECT_FALSE(empty.folder);
    EXPECT_FALSE(empty.place);
}

TEST_F(SimulatedMacTest, AFailedHitTestNamesItsErrorCode)
{
    // Each case disturbs the simulation in its own way, and the error code in the details has to
    // tell the two apart.
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        const char* details;
    };
    const Case cases[] = {
        {"no answer", [&] { world.accessibility().setAXFailure(AXError::cannotComplete); },
            "no element (AXError -25204)"},
        {"not trusted", [&] { world.accessibility().setAccessibilityGranted(false); }, "no element (AXError -25211)"},
    };
    for (const auto& c : cases) {
        c.breakIt();
        auto result = detectAndResolve({700, 500});
        EXPECT_EQ(result.context, ClickContext::other) << c.what;
        EXPECT_EQ(result.details, c.details);
        // Without an element there is no owner either: the pid stays 0 and the optional fields
        // stay empty.
        EXPECT_EQ(result.pid, 0) << c.what;
        EXPECT_FALSE(result.hitRole) << c.what;
        EXPECT_FALSE(result.window) << c.what;
        // Both settings are restored whichever case changed one, so the next case fails for its
        // own reason only.
        world.accessibility().setAXNormal();
        world.accessibility().setAccessibilityGranted(true);
    }
}

TEST_F(SimulatedMacTest, AnOwnerWithoutABundleIsNamedByItsProcessId)
{
    auto pid = world.apps().launchApp({"", "tool", std::nullopt});
    world.windows().addWindow({.id = "t", .pid = pid, .frame = windowFrame, .title = "Tool"});
    auto result = detect(finderListSpace);
    // The process id takes the place where the other tests see a bundle identifier. The chain is
    // short because the window has no content, so the hit lands on the window itself.
    EXPECT_EQ(result.details, "pid " + std::to_string(pid) + " | AXWindow/AXStandardWindow");
    EXPECT_EQ(result.context, ClickContext::other);
    EXPECT_EQ(result.pid, pid);
}

TEST_F(SimulatedMacTest, EveryCallGivesUpAfterAQuarterSecondFromTheFirstDetectionOn)
{
    // Building the fixture does not change the timeout; the first detection does.
    EXPECT_EQ(world.accessibility().messagingTimeout(), seconds(6));
    // One second is longer than the quarter second a call may take, so the call has to give up.
    world.accessibility().setAXLatency(seconds(1), world.apps().finderPid());
    ContextDetector::Result result;
    auto start = world.runtime().clock().now();
    onQueue([&] { result = detect({700, 500}); });
    EXPECT_EQ(world.accessibility().messagingTimeout(), seconds(0.25));
    EXPECT_EQ(result.details, "no element (AXError -25204)");
    // Exactly one timeout has passed: the detector neither waited for the full second nor tried a
    // second call, which would have made it half a second.
    EXPECT_EQ(world.runtime().clock().now() - start, seconds(0.25));
}

TEST_F(SimulatedMacTest, AFailedRaiseIsLogged)
{
    // The window has no document, so resolving has to go through the raise that is meant to fail
    // here.
    finder.addWindow({"w", windowFrame, home + "/Projects", FinderView::list, false});
    auto result = detect(finderListSpace);
    // Closed between detecting and resolving, so the result still refers to a window that is gone
    // by the time it is raised.
    finder.closeWindow("w");
    ContextDetector::resolveFolder(ports(), result);
    EXPECT_EQ(navigateLog(LogLevel::error), std::vector<std::string>{"AXRaise failed: -25202"});
}

} // namespace
} // namespace quarrow::test
