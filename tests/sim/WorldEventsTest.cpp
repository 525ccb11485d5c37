/*
 * Feeds mouse and keyboard input into a simulated world and checks which window or application
 * receives it, and in what form. Input calls update the button and pointer state at once, but
 * delivery to windows waits until the world runs, so the tests call `runUntilIdle` before they
 * read deliveries. On the way an event passes through the event taps, which can watch, change or
 * swallow it. The fixture supplies two overlapping windows and helpers that make an enabled tap,
 * send a whole click and take the names of what arrived.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "runtime/SimRuntime.h"
#include "sim/SimEvents.h"
#include "sim/World.h"

namespace quarrow::sim {
namespace {

// Covers press and release of each button kind, but drags only for the "other" buttons. A plain
// click therefore reaches a tap with this mask exactly twice.
constexpr EventMask mouseMask = eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::leftMouseUp)
    | eventMaskBit(EventType::rightMouseDown) | eventMaskBit(EventType::rightMouseUp)
    | eventMaskBit(EventType::otherMouseDown) | eventMaskBit(EventType::otherMouseUp)
    | eventMaskBit(EventType::otherMouseDragged);
// Put into `sourceUserData` of posted events so that a test can recognise them both in a tap and
// at the window.
constexpr std::int64_t marker = 0x51A7;

/// A world with an editor whose window "doc" lies over part of a browser window "web".
class WorldEventsTest : public ::testing::Test {
protected:
    WorldEventsTest()
    {
        editor = world.apps().launchApp({"com.example.editor", "Editor", std::nullopt});
        browser = world.apps().launchApp({"com.example.browser", "Browser", std::nullopt});
        // Frames are x, y, width, height: "web" spans x 100 to 700 and y 100 to 500, "doc" x 300
        // to 600 and y 200 to 400. "doc" is added last, and the tests count on it starting in
        // front.
        world.windows().addWindow({.id = "web", .pid = browser, .frame = {100, 100, 600, 400}, .title = "Web"});
        world.windows().addWindow({.id = "doc", .pid = editor, .frame = {300, 200, 300, 200}, .title = "Doc"});
    }

    // Takes the deliveries rather than just reading them, so a second call for the same id returns
    // only what arrived since the first.
    std::vector<std::string> received(std::string_view id)
    {
        std::vector<std::string> names;
        for (const auto& delivery : world.events().takeDeliveries(id))
            names.push_back(delivery.name);
        return names;
    }

    // Returns null when the world refuses the tap; otherwise the tap is switched on before it is
    // returned. With the default placement each new tap goes ahead of those already in the chain.
    std::shared_ptr<EventTap> tap(EventMask mask, EventTaps::Callback callback,
        EventTapPlacement placement = EventTapPlacement::headInsert,
        EventTapOptions options = EventTapOptions::activeFilter)
    {
        auto made = world.events().createTap(EventTapLocation::session, placement, options, mask, std::move(callback));
        if (made)
            made->setEnabled(true);
        return made;
    }

    // Queues the press and the release together and then runs the world, so both have been
    // delivered when this returns.
    void click(std::int64_t button, Point p)
    {
        world.events().mouseDown(button, p);
        world.events().mouseUp(button, p);
        world.runUntilIdle();
    }

    World world;
    std::int32_t editor = 0;
    std::int32_t browser = 0;
};

TEST_F(WorldEventsTest, ClicksReachTheFrontWindowUnderThePointerAndAPressKeepsItsRelease)
{
    click(mouseButton::left, {350, 250}); // both windows hold the point; "doc" is in front
    click(mouseButton::middle, {150, 150}); // only "web"
    EXPECT_EQ(received("doc"), (std::vector<std::string>{"left-down", "left-up"}));
    EXPECT_EQ(received("web"), (std::vector<std::string>{"middle-down", "middle-up"}));

    // The press lands in "web" alone. The drag and the release happen at a point inside both
    // frames, yet they follow the press to "web".
    world.events().mouseDown(mouseButton::right, {150, 150});
    world.events().mouseDrag(mouseButton::right, {350, 250});
    world.events().mouseUp(mouseButton::right, {350, 250});
    world.runUntilIdle();
    EXPECT_EQ(received("web"), (std::vector<std::string>{"right-down", "right-drag", "right-up"}));
    EXPECT_TRUE(received("doc").empty());

    // Clicking a window brings it and its application forward.
    EXPECT_EQ(world.apps().frontmostPid(), browser);
    EXPECT_EQ(world.windows().windowIds().front(), "web");
}

TEST_F(WorldEventsTest, NothingIsDeliveredBeforeTheMainQueueRuns)
{
    world.events().mouseDown(mouseButton::left, {350, 250});
    EXPECT_TRUE(world.events().deliveries("doc").empty());
    // Button state and pointer position are already current here, although the window has not yet
    // been given the press.
    EXPECT_EQ(world.events().pressedMouseButtons(), pressedButton::left);
    EXPECT_EQ(world.events().pointerLocation(), (Point{350, 250}));
    world.runUntilIdle();
    EXPECT_EQ(world.events().deliveries("doc").size(), 1u);
}

TEST_F(WorldEventsTest, ATapThatSwallowsStopsDelivery)
{
    // Returning no event swallows it; returning the event passes it on. Only the middle button is
    // held back, so the left click shows that the tap doesn't block everything.
    auto swallowMiddle = tap(mouseMask, [](EventType type, const InputEvent& event) -> std::optional<InputEvent> {
        if (type == EventType::otherMouseDown || type == EventType::otherMouseUp)
            return std::nullopt;
        return event;
    });
    ASSERT_TRUE(swallowMiddle);
    click(mouseButton::middle, {350, 250});
    click(mouseButton::left, {350, 250});
    EXPECT_EQ(received("doc"), (std::vector<std::string>{"left-down", "left-up"}));
    // One for the middle press and one for its release.
    EXPECT_EQ(world.events().swallowedCount(), 2u);
}

TEST_F(WorldEventsTest, TapsRunInChainOrderAndSeeEachOthersChanges)
{
    std::vector<std::string> order;
    // Builds a callback that logs its name, with a "+" if the event already had flags on arrival,
    // and then adds its own flag. `name` and `flag` are captured by copy because they are gone
    // once `stamp` returns, long before the tap runs.
    auto stamp = [&](std::string name, EventFlags flag) {
        return [&order, name, flag](EventType, const InputEvent& event) -> std::optional<InputEvent> {
            order.push_back(name + (event.flags ? "+" : ""));
            auto changed = event;
            changed.flags |= flag;
            return changed;
        };
    };
    // These two add no flag, so a "+" in their entries can only come from a tap that ran earlier.
    auto first = tap(mouseMask, stamp("first", 0), EventTapPlacement::tailAppend);
    auto last = tap(mouseMask, stamp("last", 0), EventTapPlacement::tailAppend);
    // Made last but placed at the head, so it sees the event first and without flags, logging
    // "head". It adds command, which the other two then see, logging "first+" and "last+".
    auto head = tap(mouseMask, stamp("head", eventFlag::command), EventTapPlacement::headInsert);

    world.events().mouseDown(mouseButton::left, {350, 250});
    world.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"head", "first+", "last+"}));
    EXPECT_EQ(world.events().deliveries("doc").at(0).event.flags, eventFlag::command);
}

TEST_F(WorldEventsTest, DisabledInvalidatedAndListeningTapsDoNotChangeTheStream)
{
    auto swallowAll = [](EventType, const InputEvent&) -> std::optional<InputEvent> { return std::nullopt; };
    auto disabled = tap(mouseMask, swallowAll);
    disabled->setEnabled(false);
    auto invalidated = tap(mouseMask, swallowAll);
    invalidated->invalidate();
    // Invalidating is final: enabling the tap afterwards has no effect, as the `isEnabled` check
    // below confirms.
    invalidated->setEnabled(true);
    int heard = 0;
    // A listen-only tap's result is ignored, so returning no event doesn't swallow anything. It
    // still hears both halves of the click.
    auto listener = tap(
        mouseMask,
        [&](EventType, const InputEvent&) -> std::optional<InputEvent> {
            ++heard;
            return std::nullopt;
        },
        EventTapPlacement::headInsert, EventTapOptions::listenOnly);

    click(mouseButton::left, {350, 250});
    EXPECT_EQ(received("doc"), (std::vector<std::string>{"left-down", "left-up"}));
    EXPECT_EQ(heard, 2);
    EXPECT_FALSE(invalidated->isEnabled());
    // Three taps were made. The disabled one and the listener stay in the list; the invalidated
    // one is dropped.
    EXPECT_EQ(world.events().taps().size(), 2u);
}

TEST_F(WorldEventsTest, TapsSeeOnlyTheTypesOfTheirMask)
{
    std::vector<EventType> seen;
    // The two clicks below make four events, and only the middle press matches this one-bit mask.
    auto downs = tap(eventMaskBit(EventType::otherMouseDown), [&](EventType type, const InputEvent& event) {
        seen.push_back(type);
        return std::optional<InputEvent>(event);
    });
    click(mouseButton::middle, {350, 250});
    click(mouseButton::left, {350, 250});
    EXPECT_EQ(seen, (std::vector<EventType>{EventType::otherMouseDown}));
}

TEST_F(WorldEventsTest, PostedEventsPassTheTapsWithTheirMarkerAndReachTheWindow)
{
    std::vector<std::int64_t> markers;
    auto watcher = tap(mouseMask, [&](EventType, const InputEvent& event) {
        markers.push_back(event.sourceUserData);
        return std::optional<InputEvent>(event);
    });
    InputEvent press;
    press.type = EventType::otherMouseDown;
    press.buttonNumber = mouseButton::middle;
    press.location = {350, 250};
    press.sourceUserData = marker;
    // A copy of the press, so the release carries the same button, location and marker and differs
    // only in its type.
    auto release = press;
    release.type = EventType::otherMouseUp;
    world.events().post(EventTapLocation::session, press);
    world.events().post(EventTapLocation::session, release);
    world.runUntilIdle();

    EXPECT_EQ(markers, (std::vector<std::int64_t>{marker, marker}));
    auto got = world.events().takeDeliveries("doc");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "middle-down");
    EXPECT_EQ(got[1].event.sourceUserData, marker);
    EXPECT_EQ(world.events().pressedMouseButtons(), 0u) << "posted events leave the hardware state alone";
}

TEST_F(WorldEventsTest, TapsCannotBeMadeWithoutTheAccessibilityGrantNorAtTheHardwareLevel)
{
    // Tries to make a tap at the given location with everything else fixed, so a null result can
    // only be due to the location or the grant.
    auto make = [&](EventTapLocation location) {
        return world.events().createTap(location, EventTapPlacement::headInsert, EventTapOptions::activeFilter,
            mouseMask, [](EventType, const InputEvent& event) { return std::optional<InputEvent>(event); });
    };
    world.accessibility().setAccessibilityGranted(false);
    EXPECT_FALSE(make(EventTapLocation::session));
    world.accessibility().setAccessibilityGranted(true);
    // Refused although the grant is in place, unlike the session location on the next line.
    EXPECT_FALSE(make(EventTapLocation::hid));
    EXPECT_TRUE(make(EventTapLocation::session));

    bool isGrantedElsewhere = false;
    // From here on the source decides, not the grant set above. It is asked again for each new
    // tap, so flipping the variable is enough to change the answer.
    world.accessibility().setAccessibilityGrantSource([&] { return isGrantedElsewhere; });
    EXPECT_FALSE(make(EventTapLocation::session));
    isGrantedElsewhere = true;
    EXPECT_TRUE(make(EventTapLocation::annotatedSession));
}

TEST_F(WorldEventsTest, ADisabledTapIsToldWhyAndMayTurnItselfBackOn)
{
    // Declared before the tap is made because the callback refers to it. The callback first runs
    // when the world does, and by then the pointer is set.
    std::shared_ptr<EventTap> mouse;
    std::vector<EventType> told;
    mouse = tap(mouseMask, [&](EventType type, const InputEvent& event) {
        // Neither type is in `mouseMask`: a tap is told that it was disabled whatever its mask
        // says, and while it is still off.
        if (type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput) {
            told.push_back(type);
            EXPECT_FALSE(mouse->isEnabled());
            mouse->setEnabled(true);
        }
        return std::optional<InputEvent>(event);
    });
    world.events().disableTaps(EventType::tapDisabledByTimeout);
    // The tap goes off at once, but the notice waits for the main queue, which gives the callback
    // its chance to turn the tap on again.
    EXPECT_FALSE(mouse->isEnabled());
    world.runUntilIdle();
    EXPECT_EQ(told, (std::vector<EventType>{EventType::tapDisabledByTimeout}));
    EXPECT_TRUE(mouse->isEnabled());
}

// One second click to try: how it differs from the first, and the click state it should get.
struct ClickCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Simulated seconds between the end of the first click and the second press.
    double gap;
    // How far to the right of the first click the second one lands, in points.
    double moved;
    // A click state handed over with the press; without a value the world counts for itself.
    std::optional<std::int64_t> forced;
    std::int64_t expected;
};

class ClickStateTest : public WorldEventsTest, public ::testing::WithParamInterface<ClickCase> { };

TEST_P(ClickStateTest, SecondPressIsCountedThePlatformsWay)
{
    const auto& c = GetParam();
    click(mouseButton::left, {400, 300});
    world.advance(seconds(c.gap));
    world.events().mouseDown(mouseButton::left, {400 + c.moved, 300}, 0, c.forced);
    world.events().mouseUp(mouseButton::left, {400 + c.moved, 300});
    world.runUntilIdle();
    auto got = world.events().takeDeliveries("doc");
    // Two events per click: 0 and 1 belong to the first click, 2 and 3 to the second.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].event.clickState, 1);
    EXPECT_EQ(got[2].event.clickState, c.expected);
    EXPECT_EQ(got[3].event.clickState, c.expected) << "the release carries its press's state";
}

// The cases pin the limits from both sides: a gap of 0.5 seconds still makes a double click and
// 0.6 doesn't; a move of 2 points is tolerated and 6 isn't. The last case would count as 2 by its
// gap and position, but the forced 1 wins.
INSTANTIATE_TEST_SUITE_P(Cases, ClickStateTest,
    ::testing::Values(ClickCase{"withinIntervalAndSlop", 0.3, 2, std::nullopt, 2},
        ClickCase{"atTheInterval", 0.5, 0, std::nullopt, 2}, ClickCase{"tooLate", 0.6, 0, std::nullopt, 1},
        ClickCase{"movedTooFar", 0.2, 6, std::nullopt, 1}, ClickCase{"forcedSingle", 0.2, 0, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldEventsTest, ClickStateFollowsTheIntervalSetAndKeepsCounting)
{
    world.events().setDoubleClickInterval(seconds(1.0));
    for (int i = 0; i < 3; ++i) {
        click(mouseButton::left, {400, 300});
        // Too long a gap for the default interval, where 0.6 seconds already starts a new count,
        // but within the 1.0 set above. The presses count 1, 2, 3, and the third is delivery 4.
        world.advance(seconds(0.8));
    }
    auto got = world.events().takeDeliveries("doc");
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[4].event.clickState, 3);
}

TEST_F(WorldEventsTest, KeysGoToTheFocusedElementOfTheFrontmostApplication)
{
    auto& doc = *world.windows().window("doc");
    auto& field = doc.addChild("AXTextField", {310, 210, 200, 22});
    std::vector<std::string> shortcuts;
    // Returning false lets the key go on to the focused field, which is how the typed text gets
    // there. Returning true claims it, so the "g" shortcut never becomes text. Flags are compared
    // for equality, so a further modifier would not match.
    doc.onKey = [&](ElementNode& focused, const InputEvent& event) {
        if (event.type != EventType::keyDown || event.keyCode != keyCode::g
            || event.flags != (eventFlag::command | eventFlag::shift))
            return false;
        shortcuts.push_back(focused.role());
        return true;
    };
    world.windows().focus(field);
    world.apps().activate(editor);

    world.events().typeText("Hi/");
    world.events().pressKey("delete");
    world.events().pressKey("g", eventFlag::command | eventFlag::shift);
    world.runUntilIdle();

    // Typing gives "Hi/", and the delete key then removes the slash.
    EXPECT_EQ(field.text("AXValue"), "Hi");
    EXPECT_EQ(shortcuts, (std::vector<std::string>{"AXTextField"}));
    // Deliveries are named after the key, not the character, so a capital "H" shows as "key:h".
    EXPECT_EQ(received("doc"), (std::vector<std::string>{"key:h", "key:i", "key:/", "key:delete", "key:g"}));
    EXPECT_TRUE(received("web").empty());
}

TEST_F(WorldEventsTest, KeysForAnApplicationWithoutWindowsReachItsApplicationElement)
{
    std::vector<std::uint16_t> keys;
    auto& app = *world.apps().appElement(browser);
    app.onKey = [&](ElementNode&, const InputEvent& event) {
        if (event.type == EventType::keyDown)
            keys.push_back(event.keyCode);
        return true;
    };
    // With its only window closed, the browser has no window to take keys, so they go to the
    // application element instead.
    world.windows().closeWindow("web");
    world.apps().activate(browser);
    world.events().pressKey("k", eventFlag::command | eventFlag::shift);
    world.runUntilIdle();
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{keyCode::k}));
    // Without a window, deliveries are filed under the application's bundle identifier.
    EXPECT_EQ(received("com.example.browser"), (std::vector<std::string>{"key:k"}));
}

} // namespace
} // namespace quarrow::sim
