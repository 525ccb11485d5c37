// The detector against the simulated Mac's Finder, Open/Save dialogs, Maya and desktop.

#include <string>
#include <vector>

#include "mac/MacDetector.h"
#include "mac/MacDetectorFixture.h"
#include "sim/Editor.h"
#include "sim/Finder.h"
#include "sim/Maya.h"
#include "sim/SimPermissions.h"
#include "sim/SimScripting.h"

namespace quarrow::test {
namespace {

using sim::DialogSetup;
using sim::FinderView;

// Opens windows and dialogs in a simulated Finder, editor and Maya, clicks a point, and checks the
// context, path, folder and place that come back. detect() covers the walk up from the hit, and
// resolveFolder() then fills in a folder or place that is still missing. The later tests measure
// waiting time on the simulated clock and record attribute reads through a forwarding
// Accessibility. The cases of a test share one world, so each closes what it opened, or its window
// could catch the next click.
constexpr Rect windowFrame{100, 100, 800, 500};
/// On empty space of a Finder window's list (the frame above).
constexpr Point finderListSpace{500, 500};
constexpr Rect dialogFrame{200, 150, 700, 450};
/// On the first row of an open dialog's file list (the frame above).
constexpr Point dialogFirstRow{500, 205};

/** Home holds Documents (with report.txt), Projects and an empty folder; Finder's sidebar lists Documents and
    Projects, the startup disk, a share of the server "nas" and the tag "Red". The detector has the scripting port. */
class SimulatedMacTest : public MacDetectorFixture {
protected:
    // Runs after the members below are built, so `home` and `finder` can be used here. The port is
    // a plain pointer, and a test may set it to null to run without scripting.
    SimulatedMacTest()
    {
        world.files().createDirectories(home + "/Projects/Alpha");
        world.files().createDirectories(home + "/Empty");
        world.files().writeAtomically(home + "/Documents/report.txt", {});
        world.volumes().addMount({"/Volumes/Media", "//alex@nas.lan/Media", false, "smbfs"});
        finder.setSidebarFavorites({home + "/Documents", home + "/Projects"});
        finder.setSidebarVolumes({"/"});
        finder.setFavoriteTags({"Red"});
        scripting = &simScripting;
    }

    std::string url(const std::string& path) { return sim::Finder::fileURL(path); }

    // Matches the level exactly, so asking for info does not return errors. Messages stay in the
    // order in which they were logged.
    std::vector<std::string> navigateLog(LogLevel level)
    {
        std::vector<std::string> out;
        for (const auto& record : log->records())
            if (record.category == "Navigate" && record.level == level)
                out.push_back(record.message);
        return out;
    }

    std::string home = world.homeFolder();
    // Declared before simScripting, which is built from it. Members are constructed in this order
    // and destroyed in reverse.
    sim::Finder finder{world};
    sim::SimScripting simScripting{world, finder};
    sim::Editor editor{world};
    sim::Maya maya{world};
};

// The last value given to addWindow says whether the window carries its document. Here it does, so
// the folder is known after the walk and the count of scripts stays at zero.
TEST_F(SimulatedMacTest, AFinderWindowsDocumentIsItsFolderWithoutAScript)
{
    finder.addWindow({"w", windowFrame, home + "/Projects", FinderView::list, true});
    auto result = detectAndResolve(finderListSpace);
    EXPECT_EQ(result.context, ClickContext::fileManagerWindow);
    EXPECT_EQ(result.details, "com.apple.finder | AXOutline ← AXScrollArea ← AXSplitGroup ← AXWindow/AXStandardWindow");
    EXPECT_EQ(result.window, window("w"));
    EXPECT_EQ(result.pid, world.apps().finderPid());
    EXPECT_EQ(result.hitRole, "AXOutline");
    EXPECT_EQ(result.folder, "file:///Users/alex/Projects/");
    EXPECT_FALSE(result.place);
    EXPECT_EQ(simScripting.scriptCount(), 0u);
}

// The script asks for the folder of the front Finder window, so the clicked window has to be
// raised first. Asked in the other order, Finder would answer with Projects, the folder of the
// window in front.
TEST_F(SimulatedMacTest, AFinderWindowWithoutADocumentIsRaisedAndAskedForItsFolder)
{
    finder.addWindow({"back", windowFrame, home + "/Documents", FinderView::list, false});
    finder.addWindow({"front", {300, 100, 800, 500}, home + "/Projects", FinderView::list, true});
    // x = 150 lies in the back window, which begins at 100, and left of the front one, which
    // begins at 300. The click therefore reaches the back window without passing through the
    // other.
    auto result = detect({150, 400});
    EXPECT_EQ(result.window, window("back"));
    EXPECT_FALSE(result.folder);

    MacDetector::resolveFolder(ports(), result);
    EXPECT_EQ(result.folder, "file:///Users/alex/Documents/");
    EXPECT_FALSE(result.place);
    EXPECT_EQ(finder.windowIds().front(), "back");
    EXPECT_EQ(simScripting.scriptCount(), 1u);
}

// When neither the document nor Finder gives a folder, the window's title is looked up as a place.
TEST_F(SimulatedMacTest, AFinderWindowWithoutAFolderGetsThePlaceItsTitleNames)
{
    struct Case {
        const char* what;
        sim::FinderTarget target;
        std::optional<Place> place;
        bool deniesAutomation = false;
        bool hasScripting = true;
    };
    // A favourite folder stays without a place even when its title matches a sidebar row, because
    // the Favorites section names no kind of place. The last case shows that the title is used
    // without a scripting port as well.
    const Case cases[] = {
        {"Recents", sim::Location::recents(), Place::recents()},
        {"a server listed under Locations", sim::Location::server("nas"), Place::server("nas")},
        {"a tag listed under Tags", sim::Location::tag("Red"), Place::tag("Red")},
        {"a folder listed under Favorites, when Finder cannot be asked", home + "/Projects", std::nullopt, true},
        {"without a scripting port", sim::Location::recents(), Place::recents(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again in each round, so a refusal in one case does not carry over to the next. The
        // same holds for the port below.
        world.permissions().setAutomationConsent(
            "com.apple.finder", c.deniesAutomation ? sim::AutomationConsent::denied : sim::AutomationConsent::granted);
        scripting = c.hasScripting ? &simScripting : nullptr;
        finder.addWindow({"w", windowFrame, c.target, FinderView::list, false});
        // Leaves just this case's lines to count.
        log->clear();

        auto result = detectAndResolve(finderListSpace);
        EXPECT_EQ(result.context, ClickContext::fileManagerWindow);
        EXPECT_FALSE(result.folder);
        EXPECT_EQ(result.place, c.place);
        auto lines = navigateLog(LogLevel::info);
        if (c.hasScripting) {
            ASSERT_EQ(lines.size(), 1u);
            // The reason is private in the log and shows as a placeholder by default. Without a
            // port no script was tried, so there is nothing to log.
            EXPECT_EQ(lines[0], "No folder for front Finder window: <private>");
        } else {
            EXPECT_TRUE(lines.empty());
        }
        finder.closeWindow("w");
    }
}

TEST_F(SimulatedMacTest, AFailedFinderScriptIsLoggedWithItsError)
{
    // Makes the error text readable. Otherwise the line would end in the placeholder and the code
    // could not be checked.
    world.logs().setShowsPrivate(true);
    world.permissions().setAutomationConsent("com.apple.finder", sim::AutomationConsent::denied);
    finder.addWindow({"w", windowFrame, home + "/Projects", FinderView::list, false});
    auto result = detectAndResolve(finderListSpace);
    EXPECT_FALSE(result.folder);
    auto lines = navigateLog(LogLevel::info);
    // Guards the access to lines[0] below, which would be out of bounds if nothing had been
    // logged.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("No folder for front Finder window: ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" (-1743)")) << lines[0];
}

// Each style is opened with and without an identifier. Without one the detector falls back to the
// where popup, which does not count in a standard window.
TEST_F(SimulatedMacTest, DialogsAreKnownByTheirIdentifierOrWherePopupExceptInStandardWindows)
{
    struct Case {
        const char* what;
        DialogSetup::Style style;
        bool hasIdentifier;
        ClickContext context;
        const char* details;
    };
    // The part of the path that all cases share, from the text in the first row up to the split
    // group. Each case adds the sheet or window that ends it.
    const std::string list = "com.apple.TextEdit | AXStaticText ← AXRow ← AXOutline ← AXScrollArea ← AXSplitGroup ← ";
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
            // The element belongs to the world, so its handle is taken under the lock. The scope
            // ends before detection starts.
            auto guard = world.lock();
            dialog = element.handle();
        }
        auto result = detectAndResolve(dialogFirstRow);
        EXPECT_EQ(result.context, c.context);
        EXPECT_EQ(result.details, list + c.details);
        // For a sheet this is the sheet itself and not the window it hangs on, so later steps
        // search inside the dialog alone.
        EXPECT_EQ(result.window, dialog);
        EXPECT_EQ(result.pid, *world.apps().pidOf("com.apple.TextEdit"));
        EXPECT_EQ(result.hitRole, "AXStaticText");
        // The folder comes from the URL of report.txt matched against the popup's name. A window
        // that does not count as a dialog is not searched, although it shows the same items.
        EXPECT_EQ(result.folder,
            c.context == ClickContext::fileDialog ? std::optional<std::string>("file:///Users/alex/Documents/")
                                                  : std::nullopt);
        EXPECT_FALSE(result.place);
        editor.close(c.what);
        world.windows().closeWindow(c.what);
    }
}

// With no item to take a parent from, the popup's name is all that is left. It may name a place,
// but the name of an ordinary folder such as "Empty" is not enough to tell where that folder is,
// so both results stay empty.
TEST_F(SimulatedMacTest, ADialogWithoutItemsOfItsFolderShowsThePlaceItsWherePopupNames)
{
    struct Case {
        const char* what;
        sim::FolderOrPlace target;
        std::optional<Place> place;
    };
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

// The Look-in field makes the window a Maya file dialog, and its text gives the folder. The two
// are separate: a text that is no absolute path loses the folder but keeps the context.
TEST_F(SimulatedMacTest, AMayaDialogShowsTheFolderOfAnAbsoluteLookInText)
{
    auto& dialog = maya.openDialog({.id = "m", .frame = dialogFrame, .path = home + "/Projects"});
    // 100 to the right of and 20 below the dialog's corner, which lands on the text field inside
    // the combo box.
    Point lookIn{dialog.frame().minX() + 100, dialog.frame().minY() + 20};
    auto result = detectAndResolve(lookIn);
    EXPECT_EQ(result.context, ClickContext::appFileDialog);
    EXPECT_EQ(result.details, "com.autodesk.Maya.2025 | AXTextField ← AXComboBox ← AXWindow/AXDialog");
    EXPECT_EQ(result.window, window("m"));
    EXPECT_EQ(result.folder, "file:///Users/alex/Projects/");

    auto field = MacDetector::mayaPathField(ports(), window("m"));
    // Stops the test before an empty handle is dereferenced in the next line.
    ASSERT_TRUE(field);
    ASSERT_EQ(world.accessibility().setAttribute(*field, "AXValue", std::string("scenes")), AXError::success);
    result = detectAndResolve(lookIn);
    EXPECT_EQ(result.context, ClickContext::appFileDialog);
    EXPECT_FALSE(result.folder);
    EXPECT_FALSE(result.place);

    // Opened with the same frame over the first dialog, so the same point now hits this one. It
    // still has a combo box but no text field in it, and that is not enough for a Maya dialog.
    maya.openDialog({.id = "bare", .frame = dialogFrame, .path = home, .hasLookIn = false});
    result = detectAndResolve(lookIn);
    EXPECT_EQ(result.context, ClickContext::other);
    EXPECT_EQ(result.details, "com.autodesk.Maya.2025 | AXComboBox ← AXWindow/AXDialog");
}

TEST_F(SimulatedMacTest, TheDesktopIsFindersScrollAreaWhereNoIconIsHit)
{
    // Puts an icon on the desktop. The refresh makes Finder show the file before the clicks.
    world.files().writeAtomically(home + "/Desktop/todo.txt", {});
    finder.refresh();
    auto empty = detect({700, 500});
    EXPECT_EQ(empty.context, ClickContext::desktop);
    EXPECT_EQ(empty.details, "com.apple.finder | AXGroup ← AXScrollArea");
    EXPECT_EQ(empty.hitRole, "AXGroup");
    EXPECT_FALSE(empty.window);

    auto icon = detect({1400, 70});
    EXPECT_EQ(icon.context, ClickContext::other);
    EXPECT_EQ(icon.hitRole, "AXImage");
    EXPECT_FALSE(icon.window);

    // Resolving a click on the desktop adds neither a folder nor a place. The context alone
    // carries the answer.
    MacDetector::resolveFolder(ports(), empty);
    EXPECT_FALSE(empty.folder);
    EXPECT_FALSE(empty.place);
}

// Without an element there is no owner, role or window to report. The error code in the details is
// the one trace of what went wrong, so it must differ between the causes.
TEST_F(SimulatedMacTest, AFailedHitTestNamesItsErrorCode)
{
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
        EXPECT_EQ(result.pid, 0) << c.what;
        EXPECT_FALSE(result.hitRole) << c.what;
        EXPECT_FALSE(result.window) << c.what;
        // Both settings are restored after each case, whichever one it broke. The next case then
        // fails for its own reason alone.
        world.accessibility().setAXNormal();
        world.accessibility().setAccessibilityGranted(true);
    }
}

// The bundle identifier is empty, so the details fall back to the process id. The window is a
// standard one, but its owner is not Finder and the context is therefore "other".
TEST_F(SimulatedMacTest, AnOwnerWithoutABundleIsNamedByItsProcessId)
{
    auto pid = world.apps().launchApp({"", "tool", std::nullopt});
    world.windows().addWindow({.id = "t", .pid = pid, .frame = windowFrame, .title = "Tool"});
    auto result = detect(finderListSpace);
    EXPECT_EQ(result.details, "pid " + std::to_string(pid) + " | AXWindow/AXStandardWindow");
    EXPECT_EQ(result.context, ClickContext::other);
    EXPECT_EQ(result.pid, pid);
}

TEST_F(SimulatedMacTest, EveryCallGivesUpAfterAQuarterSecondFromTheFirstDetectionOn)
{
    // Read before any detection, to show that the short timeout is set by the detection and is not
    // the starting value.
    EXPECT_EQ(world.accessibility().messagingTimeout(), seconds(6));
    // One second is longer than the quarter second allowed, so the hit test cannot be answered in
    // time.
    world.accessibility().setAXLatency(seconds(1), world.apps().finderPid());
    Detection::Result result;
    auto start = world.runtime().clock().now();
    onQueue([&] { result = detect({700, 500}); });
    EXPECT_EQ(world.accessibility().messagingTimeout(), seconds(0.25));
    EXPECT_EQ(result.details, "no element (AXError -25204)");
    // Exactly one timeout has passed on the simulated clock. A second attempt, or another call to
    // the silent process, would make it 0.5 seconds.
    EXPECT_EQ(world.runtime().clock().now() - start, seconds(0.25));
}

// Guards the number of calls rather than real speed: the clock is simulated, and each call costs a
// fixed 10 ms.
TEST_F(SimulatedMacTest, AtTenMillisecondsACallAClickInAFinderWindowOrDialogIsDetectedWellInsideTheBudget)
{
    struct Case {
        const char* what;
        std::function<void()> open;
        Point click;
        ClickContext context;
        std::optional<std::string> folder;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"a file in a Finder window",
            [&] {
                finder.addWindow({"w", windowFrame, home + "/Documents", FinderView::list, true});
            },
            {500, 160}, ClickContext::fileManagerWindow, "file:///Users/alex/Documents/",
            [&] { finder.closeWindow("w"); }},
        {"a file in a dialog",
            [&] { editor.openDialog({.id = "d", .frame = dialogFrame, .target = home + "/Documents"}); },
            dialogFirstRow, ClickContext::fileDialog, std::nullopt,
            [&] {
                editor.close("d");
                world.windows().closeWindow("d");
            }},
    };
    world.accessibility().setAXLatency(seconds(0.01));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        Detection::Result result;
        // Taken after the window is open, so the time measured is that of the detection alone.
        auto start = world.runtime().clock().now();
        onQueue([&] { result = detect(c.click); });
        EXPECT_EQ(result.context, c.context);
        EXPECT_EQ(result.folder, c.folder);
        EXPECT_EQ(result.hitRole, "AXStaticText");
        // A hit test and one round trip for each element from the hit up to the window.
        EXPECT_LE(world.runtime().clock().now() - start, seconds(0.08));
        c.close();
    }
}

/// Forwards to the simulated Mac and notes every attribute read of every element.
class ReadRecorder final : public Accessibility {
public:
    // Keeps a reference and no copy, so the wrapped object must outlive the recorder.
    explicit ReadRecorder(Accessibility& ax)
        : ax(ax)
    {
    }

    /// The reads of one element's attribute made more than once.
    std::vector<std::string> repeats() const
    {
        // Compares each read with all earlier ones, which needs nothing but equality from
        // AXElement. A name read twice is listed once, and a name read three times is listed 1 + 2
        // = 3 times, so an empty list is the result to test for.
        std::vector<std::string> out;
        for (std::size_t i = 0; i < reads.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (reads[i].first == reads[j].first && reads[i].second == reads[j].second)
                    out.push_back(reads[i].second);
        return out;
    }

    AXElement systemWide() override { return ax.systemWide(); }
    AXElement application(std::int32_t pid) override { return ax.application(pid); }
    AXError setMessagingTimeout(const AXElement& element, double seconds) override
    {
        return ax.setMessagingTimeout(element, seconds);
    }
    AXResult<AXElement> elementAtPosition(const AXElement& root, float x, float y) override
    {
        return ax.elementAtPosition(root, x, y);
    }
    AXResult<std::int32_t> pid(const AXElement& element) override { return ax.pid(element); }
    AXResult<AXValue> copyAttribute(const AXElement& element, const std::string& name) override
    {
        // Noted before the call is passed on, so a read that fails counts too.
        reads.emplace_back(element, name);
        return ax.copyAttribute(element, name);
    }
    AXResult<std::vector<AXResult<AXValue>>> copyMultipleAttributes(
        const AXElement& element, const std::vector<std::string>& names) override
    {
        // A batch is split into its names. An attribute read in a batch and later on its own is
        // then found as a repeat.
        for (const auto& name : names)
            reads.emplace_back(element, name);
        return ax.copyMultipleAttributes(element, names);
    }
    AXResult<AXElementList> copyAttributeValues(
        const AXElement& element, const std::string& name, std::size_t index, std::size_t maxCount) override
    {
        // The range is not noted, so reading two parts of the same list counts as reading the
        // attribute twice.
        reads.emplace_back(element, name);
        return ax.copyAttributeValues(element, name, index, maxCount);
    }
    AXResult<std::size_t> attributeCount(const AXElement& element, const std::string& name) override
    {
        // Asking for the count is not noted as a read, so a count followed by a read of the same
        // attribute is no repeat.
        return ax.attributeCount(element, name);
    }
    AXError setAttribute(const AXElement& element, const std::string& name, const AXValue& value) override
    {
        return ax.setAttribute(element, name, value);
    }
    AXError performAction(const AXElement& element, const std::string& action) override
    {
        return ax.performAction(element, action);
    }
    bool isProcessTrusted(bool prompt) override { return ax.isProcessTrusted(prompt); }

private:
    Accessibility& ax;
    std::vector<std::pair<AXElement, std::string>> reads;
};

// Each read is a round trip to another process, so a value fetched twice costs time and may even
// differ the second time.
TEST_F(SimulatedMacTest, NoAttributeOfAnElementIsReadTwiceInOneDetection)
{
    struct Case {
        const char* what;
        std::function<void()> open;
        Point click;
        ClickContext context;
        std::function<void()> close;
    };
    // The desktop needs an empty screen at the point clicked, and nothing has been opened yet when
    // it runs. The sheet has no identifier, which forces the search for the where popup, where
    // elements already read during the walk are most easily read again.
    const Case cases[] = {
        {"Finder's desktop", [] {}, {700, 500}, ClickContext::desktop, [] {}},
        {"a file in a Finder window",
            [&] {
                finder.addWindow({"w", windowFrame, home + "/Documents", FinderView::list, true});
            },
            {500, 160}, ClickContext::fileManagerWindow, [&] { finder.closeWindow("w"); }},
        {"a sheet known by its where popup",
            [&] {
                editor.openDialog(
                    {.id = "d", .frame = dialogFrame, .target = home + "/Documents", .hasIdentifier = false});
            },
            dialogFirstRow, ClickContext::fileDialog,
            [&] {
                editor.close("d");
                world.windows().closeWindow("d");
            }},
        {"a Maya dialog", [&] { maya.openDialog({.id = "m", .frame = dialogFrame, .path = home + "/Projects"}); },
            {dialogFrame.minX() + 100, dialogFrame.minY() + 20}, ClickContext::appFileDialog, [&] { maya.close("m"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        auto p = ports();
        // New for each case, so equal reads in two different detections are not taken for repeats.
        ReadRecorder recorder(p.accessibility);
        // The same ports with the recorder in place of the accessibility port. The detector is
        // then called directly, because the fixture's detect() takes no ports from the caller.
        Detection::Ports recorded{recorder, p.workspace, p.scripting, p.folderInfo, p.logs, p.systemWide};
        auto result = MacDetector::detect(recorded, c.click);
        EXPECT_EQ(result.context, c.context);
        EXPECT_EQ(recorder.repeats(), std::vector<std::string>{});
        c.close();
    }
}

// The window is closed between detection and resolving, so the result holds the handle of an
// element that is gone. Raising it fails, and the error code must reach the log.
TEST_F(SimulatedMacTest, AFailedRaiseIsLogged)
{
    finder.addWindow({"w", windowFrame, home + "/Projects", FinderView::list, false});
    auto result = detect(finderListSpace);
    finder.closeWindow("w");
    MacDetector::resolveFolder(ports(), result);
    EXPECT_EQ(navigateLog(LogLevel::error), std::vector<std::string>{"AXRaise failed: -25202"});
}

} // namespace
} // namespace quarrow::test
