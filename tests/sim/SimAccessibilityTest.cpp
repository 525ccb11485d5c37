/*
 * Drives a World's simulated accessibility interface as a client program would: it finds elements
 * by screen point, reads and writes attributes, performs actions, and sets delays, failures and
 * the permission grant. The fixture builds the same windows for each test, and its helpers turn a
 * point into an element and an attribute into text or another element. Calls take and return
 * handles, but the tests also hold the nodes behind them, to change the tree or check it directly.
 * Time is the world's virtual clock, so elapsed time can be compared exactly.
 */
#include "sim/SimAccessibility.h"

#include <gtest/gtest.h>

#include "platform/Runtime.h"
#include "sim/World.h"

namespace quarrow::sim {
namespace {

/** A world with a Finder-like window "files": a sidebar outline on the left and a scroll area holding a list whose
    rows are made on demand; and an editor window "doc" partly in front of it. */
class SimAccessibilityTest : public ::testing::Test {
protected:
    // The doc window is added last because the tests rely on it lying in front of files where the
    // two overlap, at x 700 to 900 and y 400 to 600.
    SimAccessibilityTest()
        : ax(world.accessibility())
    {
        editor = world.apps().launchApp({"com.example.editor", "Editor", std::nullopt});
        auto& files = world.windows().addWindow(
            {.id = "files", .pid = world.apps().finderPid(), .frame = {100, 100, 800, 500}, .title = "Documents"});
        files.setDocument("file:///Users/alex/Documents/");
        sidebar = &files.addChild("AXOutline", {100, 130, 150, 470}).setDescription("sidebar");
        // Rows are stacked 20 points apart from the top of the outline, so row 1 starts at y = 130
        // + 20 * 1 = 150.
        for (int i = 0; i < 3; ++i)
            sidebar->addChild("AXRow", {100, 130 + 20.0 * i, 150, 20}).setTitle("Row " + std::to_string(i));
        auto& scroll = files.addChild("AXScrollArea", {250, 130, 650, 470});
        list = &scroll.addChild("AXList", {250, 130, 650, 470});
        // Must follow the assignment of list, which it writes through.
        setRowCount(100);
        world.windows().addWindow({.id = "doc", .pid = editor, .frame = {700, 400, 400, 300}, .title = "Doc"});
    }

    /// Gives the list `count` rows, scrolled so that row `firstVisible` is at the top of the scroll area.
    void setRowCount(std::size_t count, std::size_t firstVisible = 0)
    {
        // Scrolling moves the list itself, not the scroll area. With 100 rows and firstVisible 50,
        // y is 130 - 20 * 50 = -870 and the height 2000, so row 50 starts at 130. The 20 here has
        // to match rowHeight below, or the rows would not fill the list's frame.
        list->setFrame({250, 130 - 20.0 * double(firstVisible), 650, 20.0 * double(count)});
        RowSource rows;
        rows.count = count;
        rows.rowHeight = 20;
        // The text gets the whole frame of its row, so a hit anywhere in the row goes down to the
        // text, and its value tells which index was made.
        rows.makeRow = [](std::size_t index, Rect frame) {
            auto row = ElementNode::make("AXRow", frame);
            row->addChild("AXStaticText", frame).setValue("Item " + std::to_string(index));
            return row;
        };
        list->setRows(std::move(rows));
    }

    // Turns a failed hit test into an empty element, which loses the error. Tests that check the
    // error call elementAtPosition themselves.
    AXElement hit(Point p)
    {
        auto found = ax.elementAtPosition(ax.systemWide(), float(p.x), float(p.y));
        return found.value.value_or(AXElement());
    }

    // Gives nullopt when the read fails, so comparing the result with a string also checks that
    // the read succeeded.
    std::optional<std::string> text(const AXElement& element, const std::string& name)
    {
        auto value = ax.copyAttribute(element, name);
        return value ? axText(*value.value) : std::nullopt;
    }

    // Follows an attribute that refers to another element, such as AXParent or AXWindow. Callers
    // that dereference the result need the attribute to be there.
    std::optional<AXElement> element(const AXElement& element, const std::string& name)
    {
        auto value = ax.copyAttribute(element, name);
        return value ? axElement(*value.value) : std::nullopt;
    }

    // Declared before ax, because members are initialized in this order and ax refers into the
    // world.
    World world;
    Accessibility& ax;
    std::int32_t editor = 0;
    // Both pointers lead into the element tree of the files window and own nothing. The test that
    // closes that window does not use them afterwards.
    ElementNode* sidebar = nullptr;
    ElementNode* list = nullptr;
};

// The point (750, 450) lies in both windows, so it shows that the front one wins and that the
// search does not go on into the list behind it.
TEST_F(SimAccessibilityTest, HitTestFindsTheDeepestElementOfTheFrontWindowAtThePoint)
{
    struct Case {
        const char* what;
        Point p;
        const char* role;
    };
    const Case cases[] = {
        {"a list row's text", {300, 145}, "AXStaticText"},
        {"a sidebar row", {110, 150}, "AXRow"},
        {"the front window over the list", {750, 450}, "AXWindow"},
        {"the desktop outside every window", {50, 700}, "AXGroup"},
        {"the menu bar", {50, 10}, "AXMenuBar"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(hit(c.p), "AXRole"), c.role) << c.what;

    auto row = hit({300, 145});
    EXPECT_EQ(text(row, "AXValue"), "Item 0");
    EXPECT_EQ(ax.pid(row).value, world.apps().finderPid());
    EXPECT_EQ(ax.pid(hit({750, 450})).value, editor);
}

// The palette is added behind the other windows of its layer (isInFront is false) but on the
// floating level, so only its layer can put it above files at (300, 150). With alpha 0 the same
// point falls through to files.
TEST_F(SimAccessibilityTest, LayersDecideBeforeOrder)
{
    world.windows().addWindow({.id = "palette",
        .pid = editor,
        .frame = {280, 140, 100, 100},
        .title = "",
        .subrole = "AXFloatingWindow",
        .layer = windowLevel::floating,
        .isInFront = false});
    EXPECT_EQ(text(hit({300, 150}), "AXTitle"), "");
    EXPECT_EQ(world.windows().windowIdOf(*ElementNode::from(hit({300, 150}))), "palette");
    world.windows().setWindowAlpha("palette", 0);
    EXPECT_EQ(world.windows().windowIdOf(*ElementNode::from(hit({300, 150}))), "files")
        << "a transparent window is not hit";
}

// Both points lie in row 1, since (165 - 130) / 20 is 1.75, and differ only in x. The same row is
// then reached upwards through AXParent and downwards through AXChildren, and the two handles must
// be equal.
TEST_F(SimAccessibilityTest, ElementsCompareByIdentityWhicheverWayTheyWereRead)
{
    auto text1 = hit({300, 165});
    auto text2 = hit({320, 165});
    EXPECT_EQ(text1, text2);
    auto row = element(text1, "AXParent");
    ASSERT_TRUE(row);
    // Reads one child starting at index 1, so only the row that was hit is asked for.
    auto children = ax.copyAttributeValues(*element(*row, "AXParent"), "AXChildren", 1, 1);
    ASSERT_TRUE(children);
    EXPECT_EQ(children.value->at(0), *row);
    EXPECT_NE(*row, text1);

    auto window = element(text1, "AXWindow");
    ASSERT_TRUE(window);
    EXPECT_EQ(element(*window, "AXParent"), ax.application(world.apps().finderPid()));
    auto windows = ax.copyAttribute(ax.application(world.apps().finderPid()), "AXWindows");
    EXPECT_EQ(axElements(*windows.value), (AXElementList{*window}));

    // The handle outlives its window: reading through it reports invalidUIElement. An application
    // handle for a pid that no application has gives the same error.
    world.windows().closeWindow("files");
    EXPECT_EQ(ax.copyAttribute(*window, "AXRole").error, AXError::invalidUIElement);
    EXPECT_EQ(ax.copyAttribute(ax.application(4242), "AXRole").error, AXError::invalidUIElement);
}

// Compares the nodes visited for 100 and 10,000 rows, each scrolled to the middle. For 100 rows
// the list starts at -870, so y 145 is 1015 points down, in row 50. Equal counts mean the row is
// worked out from its height, not searched for.
TEST_F(SimAccessibilityTest, AHitTestInAHugeListCostsWhatOneInASmallListCosts)
{
    auto visitsFor = [&](std::size_t rows) {
        setRowCount(rows, rows / 2);
        // Reset after the rows are set and before the hit, so that the count covers only the hit
        // test and the read of its value.
        world.accessibility().resetAXStats();
        auto found = hit({300, 145});
        EXPECT_EQ(text(found, "AXValue"), "Item " + std::to_string(rows / 2));
        // Also holds on the second run, so giving the list a new row source drops the rows made
        // from the old one.
        EXPECT_EQ(list->madeRowCount(), 1u);
        return world.accessibility().axStats().nodesVisited;
    };
    auto small = visitsFor(100);
    auto huge = visitsFor(10'000);
    EXPECT_EQ(small, huge);
    EXPECT_LT(huge, 20u);
    EXPECT_EQ(ax.attributeCount(list->handle(), "AXChildren").value, 10'000u);
    EXPECT_EQ(list->madeRowCount(), 1u) << "counting the rows makes none";
}

TEST_F(SimAccessibilityTest, ASlowApplicationTimesOutAtTheMessagingTimeOutInVirtualTime)
{
    // Set on the system-wide element, the time-out applies to every application that has none of
    // its own.
    ASSERT_EQ(ax.setMessagingTimeout(ax.systemWide(), 0.25), AXError::success);
    auto finderApp = ax.application(world.apps().finderPid());
    auto& clock = world.runtime().clock();

    struct Case {
        double latency;
        std::optional<AXError> error;
        double elapsed;
    };
    // A latency of 0.1 is below the 0.25 limit, so the call succeeds after 0.1. A latency of 0.8
    // is above it, so the caller gets cannotComplete after 0.25 and does not wait for the
    // remaining 0.55.
    for (auto c : {Case{0.1, std::nullopt, 0.1}, Case{0.8, AXError::cannotComplete, 0.25}}) {
        world.accessibility().setAXLatency(seconds(c.latency), world.apps().finderPid());
        auto start = clock.now();
        auto result = ax.copyAttribute(finderApp, "AXTitle");
        EXPECT_EQ(result.error, c.error) << c.latency;
        EXPECT_EQ(clock.now() - start, seconds(c.elapsed)) << c.latency;
    }
    EXPECT_EQ(world.accessibility().axStats().timeouts, 1u);

    // Another application is not slowed, and its own time-out wins over the process's.
    auto start = clock.now();
    EXPECT_TRUE(ax.copyAttribute(ax.application(editor), "AXTitle"));
    EXPECT_EQ(clock.now(), start);
    // 0.4 lies between the two limits: it would fail under the process's 0.25 and passes only
    // because of the editor's own 0.5.
    world.accessibility().setAXLatency(seconds(0.4), editor);
    ASSERT_EQ(ax.setMessagingTimeout(ax.application(editor), 0.5), AXError::success);
    EXPECT_TRUE(ax.copyAttribute(ax.application(editor), "AXTitle"));
}

// The call waits on its own queue, so the main queue still runs. runUntilIdle does not move the
// clock to the time-out, which leaves error empty until advance supplies the 0.25 seconds.
TEST_F(SimAccessibilityTest, AHitTestOnASlowApplicationTimesOutOnAQueueWithoutHoldingUpOthers)
{
    ax.setMessagingTimeout(ax.systemWide(), 0.25);
    world.accessibility().setAXLatency(seconds(5));
    auto queue = world.runtime().makeQueue("test.ax", QueuePriority::userInitiated);
    std::optional<AXError> error;
    bool mainRan = false;
    // Writes to locals by reference, so the block has to finish before the test returns. The
    // advance below sees to that.
    queue->async([&] { error = ax.elementAtPosition(ax.systemWide(), 300, 145).error; });
    world.runtime().mainQueue().async([&] { mainRan = true; });
    world.runUntilIdle();
    EXPECT_TRUE(mainRan);
    EXPECT_FALSE(error);
    world.advance(seconds(0.25));
    EXPECT_EQ(error, AXError::cannotComplete);
}

TEST_F(SimAccessibilityTest, AFailingApplicationFailsUntilItIsBackToNormal)
{
    world.accessibility().setAXFailure(AXError::cannotComplete, world.apps().finderPid());
    EXPECT_EQ(ax.elementAtPosition(ax.systemWide(), 300, 145).error, AXError::cannotComplete);
    EXPECT_EQ(ax.copyAttribute(ax.application(world.apps().finderPid()), "AXWindows").error, AXError::cannotComplete);
    EXPECT_TRUE(ax.copyAttribute(ax.application(editor), "AXWindows"));

    // Without a pid the setting covers all applications. One set back to normal by pid is exempt
    // from it, and setAXNormal without a pid ends the failure for the others too.
    world.accessibility().setAXFailure(AXError::failure);
    world.accessibility().setAXNormal(world.apps().finderPid());
    EXPECT_TRUE(hit({300, 145})) << "one application back to normal while all others fail";
    EXPECT_EQ(ax.copyAttribute(ax.application(editor), "AXTitle").error, AXError::failure);
    world.accessibility().setAXNormal();
    EXPECT_TRUE(ax.copyAttribute(ax.application(editor), "AXTitle"));
}

TEST_F(SimAccessibilityTest, SeveralAttributesOfOneElementAreOneCallWithOneLatencyAndAnErrorEach)
{
    // The window's top left corner lies above its children, which start at y 130, so the hit gives
    // the window itself.
    auto files = hit({100, 100});
    ASSERT_EQ(text(files, "AXRole"), "AXWindow");
    world.accessibility().setAXLatency(seconds(0.01), world.apps().finderPid());
    world.accessibility().resetAXStats();
    auto start = world.runtime().clock().now();

    // One unsupported name fails only its own entry. The answers keep the order of the names, so
    // the values are checked by index.
    auto answer = ax.copyMultipleAttributes(files, {"AXRole", "AXNoSuchThing", "AXDocument"});
    EXPECT_EQ(world.runtime().clock().now() - start, seconds(0.01));
    EXPECT_EQ(world.accessibility().axStats().calls, 1u);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer.value->size(), 3u);
    const auto& values = *answer.value;
    EXPECT_EQ(values[0].value, AXValue(std::string("AXWindow")));
    EXPECT_EQ(values[1].error, AXError::attributeUnsupported);
    EXPECT_EQ(values[2].value, AXValue(std::string("file:///Users/alex/Documents/")));

    world.accessibility().setAXFailure(AXError::cannotComplete, world.apps().finderPid());
    auto failed = ax.copyMultipleAttributes(files, {"AXRole", "AXDocument"});
    EXPECT_EQ(failed.error, AXError::cannotComplete);
    EXPECT_FALSE(failed.value);
    EXPECT_EQ(world.accessibility().axStats().calls, 2u) << "a failing read is still one round trip";
    // The empty list is refused as an illegal argument even though the application is still set to
    // fail with cannotComplete.
    EXPECT_EQ(ax.copyMultipleAttributes(files, {}).error, AXError::illegalArgument);
}

// Only isProcessTrusted(true) without the grant shows the prompt. Refused calls and
// isProcessTrusted(false) do not, and neither does asking again once the grant is there, so both
// counts stay at 1.
TEST_F(SimAccessibilityTest, WithoutTheGrantEveryCallIsRefusedAndThePromptIsCounted)
{
    int shown = 0;
    world.accessibility().setOnAccessibilityPrompt([&] { ++shown; });
    world.accessibility().setAccessibilityGranted(false);
    EXPECT_EQ(ax.elementAtPosition(ax.systemWide(), 300, 145).error, AXError::apiDisabled);
    EXPECT_EQ(ax.copyAttribute(ax.application(editor), "AXTitle").error, AXError::apiDisabled);
    EXPECT_FALSE(ax.isProcessTrusted(false));
    EXPECT_FALSE(ax.isProcessTrusted(true));
    EXPECT_EQ(world.accessibility().accessibilityPromptCount(), 1u);
    EXPECT_EQ(shown, 1);
    world.accessibility().setAccessibilityGranted(true);
    EXPECT_TRUE(ax.isProcessTrusted(true));
    EXPECT_EQ(shown, 1);
}

TEST_F(SimAccessibilityTest, WritesMoveFocusSelectionAndTheFrontmostApplication)
{
    auto app = ax.application(world.apps().finderPid());
    auto& field = world.windows().window("doc")->addChild("AXTextField", {710, 410, 200, 22});

    // Sets the focus within the editor. The system-wide focused element is checked only after the
    // editor has been made frontmost, because it follows the frontmost application.
    EXPECT_EQ(ax.setAttribute(field.handle(), "AXFocused", true), AXError::success);
    EXPECT_EQ(element(ax.application(editor), "AXFocusedUIElement"), field.handle());
    EXPECT_EQ(ax.setAttribute(field.handle(), "AXValue", std::string("/tmp")), AXError::success);
    EXPECT_EQ(field.text("AXValue"), "/tmp");
    EXPECT_EQ(ax.setAttribute(field.handle(), "AXValue", true), AXError::illegalArgument);

    EXPECT_EQ(ax.setAttribute(ax.application(editor), "AXFrontmost", true), AXError::success);
    EXPECT_EQ(world.apps().frontmostPid(), editor);
    EXPECT_EQ(element(ax.systemWide(), "AXFocusedUIElement"), field.handle());

    auto second = sidebar->childAt(1)->handle();
    EXPECT_EQ(ax.setAttribute(sidebar->handle(), "AXSelectedRows", AXElementList{second}), AXError::success);
    EXPECT_EQ(sidebar->childAt(1)->attribute("AXSelected") ? axBool(*sidebar->childAt(1)->attribute("AXSelected"))
                                                           : std::nullopt,
        true);
    // Selecting row 2 through its own attribute replaces the selection made through the outline,
    // so row 1 reads false afterwards.
    EXPECT_EQ(ax.setAttribute(sidebar->childAt(2)->handle(), "AXSelected", true), AXError::success);
    EXPECT_EQ(axElements(*ax.copyAttribute(sidebar->handle(), "AXSelectedRows").value),
        (AXElementList{sidebar->childAt(2)->handle()}));
    EXPECT_EQ(axBool(*sidebar->childAt(1)->attribute("AXSelected")), false);

    EXPECT_EQ(ax.setAttribute(app, "AXTitle", std::string("x")), AXError::attributeUnsupported);
    EXPECT_EQ(ax.copyAttribute(app, "AXNoSuchThing").error, AXError::attributeUnsupported);
}

TEST_F(SimAccessibilityTest, HooksTakeWritesAndActionsOver)
{
    auto& files = *world.windows().window("files");
    std::vector<std::string> seen;
    // An error returned by the hook becomes the result of the write.
    files.onSetAttribute = [&](ElementNode&, const std::string& name, const AXValue&) -> std::optional<AXError> {
        seen.push_back(name);
        return name == "AXMain" ? std::optional(AXError::cannotComplete) : std::nullopt;
    };
    list->addAction("AXPress");
    // The hook sees each action first, and nullopt leaves the result to the normal handling:
    // AXPress succeeds because it was added to the list, while AXShowMenu is reported to the hook
    // and still ends as unsupported.
    list->onAction = [&](ElementNode&, const std::string& action) -> std::optional<AXError> {
        seen.push_back(action);
        return std::nullopt;
    };
    EXPECT_EQ(ax.setAttribute(files.handle(), "AXMain", true), AXError::cannotComplete);
    EXPECT_EQ(ax.performAction(list->handle(), "AXPress"), AXError::success);
    EXPECT_EQ(ax.performAction(list->handle(), "AXShowMenu"), AXError::actionUnsupported);
    EXPECT_EQ(seen, (std::vector<std::string>{"AXMain", "AXPress", "AXShowMenu"}));
}

// AXWindows lists the front window first, so the newly added Other is at 0 and Documents at 1.
// Raising the latter makes it the focused window and swaps the order.
TEST_F(SimAccessibilityTest, RaiseBringsAWindowToTheFrontOfItsApplication)
{
    world.windows().addWindow(
        {.id = "other", .pid = world.apps().finderPid(), .frame = {0, 30, 300, 300}, .title = "Other"});
    auto finderApp = ax.application(world.apps().finderPid());
    auto windows = axElements(*ax.copyAttribute(finderApp, "AXWindows").value);
    ASSERT_EQ(windows->size(), 2u);
    EXPECT_EQ(text(windows->at(0), "AXTitle"), "Other");

    EXPECT_EQ(ax.performAction(windows->at(1), "AXRaise"), AXError::success);
    EXPECT_EQ(text(*element(finderApp, "AXFocusedWindow"), "AXTitle"), "Documents");
    EXPECT_EQ(world.windows().windowIds(world.apps().finderPid()), (std::vector<std::string>{"files", "other"}));
    EXPECT_EQ(*ax.attributeCount(finderApp, "AXWindows").value, 2u);
}

} // namespace
} // namespace quarrow::sim
