/*
 * Drives the tap through a simulated event system and checks which events its handler is asked
 * about, which reach a window and which are held back. A test starts the tap, posts input, runs
 * the world until idle and then reads two records: the questions put to the handler and the
 * deliveries to the window "web". The handler's verdict and its duration are fixture state, set
 * before the input is posted. A wrapper around the event taps limits how many can be created and
 * exposes their callbacks, for failures and calls the simulation would not produce by itself.
 */
#include "capture/MiddleClickTap.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "sim/SimEvents.h"
#include "sim/World.h"

namespace quarrow {
namespace {

using sim::World;

/// A world with one browser window "web", the accessibility grant given, and a tap whose handler records what it was
/// asked and swallows what `swallows` says.
class MiddleClickTapTest : public ::testing::Test {
protected:
    // The tap is already constructed when this body runs but not yet started, so giving the grant
    // here is early enough. Tests call start() themselves, which lets one of them withdraw the
    // grant first.
    MiddleClickTapTest()
    {
        world.accessibility().setAccessibilityGranted(true);
        auto browser = world.apps().launchApp({"com.example.browser", "Browser", std::nullopt});
        world.windows().addWindow({.id = "web", .pid = browser, .frame = {100, 100, 600, 400}, .title = "Web"});
        world.logs().addSink(logSink);
    }

    // Taking the deliveries empties the window's record, so a second call reports only what
    // arrived since the first.
    std::vector<std::string> received()
    {
        std::vector<std::string> names;
        for (const auto& delivery : world.events().takeDeliveries("web"))
            names.push_back(delivery.name);
        return names;
    }

    struct Asked {
        EventType type;
        std::int64_t button;
    };

    World world;
    std::shared_ptr<CaptureLogSink> logSink = std::make_shared<CaptureLogSink>();
    std::vector<Asked> asked;
    bool swallows = false;
    /// What the handler spends, in virtual time, before it answers.
    Duration handlerTakes{};
    // Declared last, so the state its handler uses is built before the tap and destroyed after it.
    // The handler reads `swallows` at each call, so a test can change it while the tap runs.
    MiddleClickTap tap{world.events(), world.logs(), world.runtime(), [this](EventType type, const InputEvent& event) {
                           asked.push_back({type, event.buttonNumber});
                           // Sleeping on the virtual clock inside the callback makes the handler
                           // slow in the eyes of the simulated system without slowing the test.
                           world.runtime().clock().sleepFor(handlerTakes);
                           return swallows;
                       }};
};

TEST_F(MiddleClickTapTest, OnlyMiddleButtonsAndLeftAndRightReachTheHandler)
{
    ASSERT_TRUE(tap.start());
    // Buttons 3 and 4 share their event types with the middle button, so the mask lets them
    // through and the tap has to tell them apart by button number.
    for (std::int64_t button :
        {mouseButton::left, mouseButton::right, mouseButton::middle, std::int64_t{3}, std::int64_t{4}}) {
        world.events().mouseDown(button, {200, 200});
        world.events().mouseUp(button, {200, 200});
    }
    world.events().mouseDown(mouseButton::middle, {200, 200});
    world.events().mouseDrag(mouseButton::middle, {210, 210});
    world.events().mouseUp(mouseButton::middle, {210, 210});
    world.events().movePointer({220, 220});
    world.runUntilIdle();

    std::vector<std::pair<EventType, std::int64_t>> got;
    for (const auto& a : asked)
        got.emplace_back(a.type, a.button);
    const std::vector<std::pair<EventType, std::int64_t>> expected
        = {{EventType::leftMouseDown, 0}, {EventType::leftMouseUp, 0}, {EventType::rightMouseDown, 1},
            {EventType::rightMouseUp, 1}, {EventType::otherMouseDown, 2}, {EventType::otherMouseUp, 2},
            {EventType::otherMouseDown, 2}, {EventType::otherMouseDragged, 2}, {EventType::otherMouseUp, 2}};
    EXPECT_EQ(got, expected);
    // Five clicks give 10 deliveries and the middle drag 3 more. The handler was asked about 9 of
    // these 13; the other 4 belong to buttons 3 and 4. The pointer move adds to neither count.
    EXPECT_EQ(received().size(), 13u) << "nothing swallowed: every press, drag and release arrives";
}

TEST_F(MiddleClickTapTest, ASwallowedEventNeverReachesTheWindowAndOwnEventsPassUnasked)
{
    ASSERT_TRUE(tap.start());
    swallows = true;
    world.events().mouseDown(mouseButton::middle, {200, 200});
    world.events().mouseUp(mouseButton::middle, {200, 200});
    world.runUntilIdle();
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(asked.size(), 2u);

    // Replays carry the marker: whatever their type, the handler is not asked again.
    asked.clear();
    for (auto type :
        {EventType::otherMouseDown, EventType::otherMouseUp, EventType::leftMouseDown, EventType::leftMouseUp}) {
        InputEvent event;
        event.type = type;
        // The number has to agree with the type: an other-button event with a number besides 2
        // would go unasked anyway, and the test would pass without the marker being the reason.
        event.buttonNumber = type == EventType::otherMouseDown || type == EventType::otherMouseUp ? 2 : 0;
        event.location = {200, 200};
        event.sourceUserData = ownEventMarker;
        world.events().post(EventTapLocation::session, event);
    }
    world.runUntilIdle();
    EXPECT_TRUE(asked.empty());
    // The handler would still swallow, so the four arrivals show that the marker is looked at
    // before the handler is.
    EXPECT_EQ(received(), (std::vector<std::string>{"middle-down", "middle-up", "left-down", "left-up"}));
}

TEST_F(MiddleClickTapTest, KeyPressesReachTheHandlerOnlyWhileKeysAreWatched)
{
    ASSERT_TRUE(tap.start());
    world.events().pressKey("escape");
    world.runUntilIdle();
    EXPECT_TRUE(asked.empty()) << "the keyboard tap starts disabled";

    tap.setWatchingKeys(true);
    world.events().pressKey("escape");
    world.runUntilIdle();
    ASSERT_EQ(asked.size(), 1u) << "key releases are never tapped";
    EXPECT_EQ(asked[0].type, EventType::keyDown);

    // A key press that reaches the callback while keys are off passes without asking.
    tap.setWatchingKeys(false);
    asked.clear();
    InputEvent key;
    key.type = EventType::keyDown;
    key.keyCode = keyCode::escape;
    // Called directly because the system doesn't hand key presses to a disabled tap. An equal
    // event coming back means it passes unchanged.
    EXPECT_EQ(tap.handle(EventType::keyDown, key), key);
    EXPECT_TRUE(asked.empty());
}

TEST_F(MiddleClickTapTest, StartingInstallsOnePairAtTheHeadOfTheSessionTaps)
{
    ASSERT_TRUE(tap.start());
    // A second start succeeds without adding another pair, as the count of 2 below confirms.
    ASSERT_TRUE(tap.start());
    auto taps = world.events().taps();
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].location, EventTapLocation::session);
    EXPECT_FALSE(taps[0].isListenOnly);
    // A mask has one bit per event type, at the type's number: 1 and 2 are left down and up, 3 and
    // 4 right down and up, 25, 26 and 27 other down, up and dragged. Left and right drags have no
    // bit, so they are never offered to the tap.
    const EventMask mouse = (1u << 25) | (1u << 27) | (1u << 26) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4);
    // The keyboard tap was inserted at the head after the mouse tap.
    EXPECT_EQ(taps[0].mask, EventMask{1} << 10);
    EXPECT_FALSE(taps[0].isEnabled);
    EXPECT_EQ(taps[1].mask, mouse);
    EXPECT_TRUE(taps[1].isEnabled);

    tap.setWatchingKeys(true);
    EXPECT_TRUE(world.events().taps()[0].isEnabled);
    tap.stop();
    EXPECT_TRUE(world.events().taps().empty());
    EXPECT_TRUE(tap.watchingKeys()) << "stopping keeps the flag";
}

TEST_F(MiddleClickTapTest, WithoutTheGrantNothingIsInstalled)
{
    // Withdraws the grant the fixture gave; start() has to notice and leave neither tap behind.
    world.accessibility().setAccessibilityGranted(false);
    EXPECT_FALSE(tap.start());
    EXPECT_FALSE(tap.hasMouseTap());
    EXPECT_FALSE(tap.hasKeyTap());
    EXPECT_TRUE(world.events().taps().empty());
}

TEST_F(MiddleClickTapTest, ATapTheSystemSwitchesOffIsSwitchedOnAgainAtOnce)
{
    struct Case {
        const char* name;
        EventType reason;
        bool watchesKeys;
        // The number is the reason's event type as an unsigned 32-bit value: 2^32 - 2 for the
        // time-out, 2^32 - 1 for user input.
        const char* line;
        /// Each tap that was on hears of it.
        std::size_t notices;
    };
    const Case cases[] = {
        {"time-out, keys off", EventType::tapDisabledByTimeout, false,
            "Event tap was disabled (4294967294); re-enabled", 1},
        {"user input, keys on", EventType::tapDisabledByUserInput, true,
            "Event tap was disabled (4294967295); re-enabled", 2},
    };
    ASSERT_TRUE(tap.start());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logSink->clear();
        // Has to come before the taps are disabled, since it decides whether the keyboard tap is
        // on and so whether one line or two are logged.
        tap.setWatchingKeys(c.watchesKeys);
        world.events().disableTaps(c.reason);
        world.runUntilIdle();
        auto taps = world.events().taps();
        ASSERT_EQ(taps.size(), 2u);
        // Recovery must restore only what was on: a keyboard tap that was off has to stay off.
        EXPECT_EQ(taps[0].isEnabled, c.watchesKeys) << "the keyboard tap";
        EXPECT_TRUE(taps[1].isEnabled) << "the mouse tap";
        EXPECT_EQ(logSink->messages("EventTap"), std::vector<std::string>(c.notices, c.line));
        EXPECT_TRUE(asked.empty()) << "the handler is not told";
    }
}

TEST_F(MiddleClickTapTest, ASlowHandlerGetsTheTapSwitchedOffAndTheTapComesBack)
{
    ASSERT_TRUE(tap.start());
    swallows = true;
    // Longer than the simulated system waits, so the verdict to swallow comes too late. The 2
    // seconds advanced below leave time for the handler to finish and the tap to be switched on
    // again.
    handlerTakes = seconds(1.5);
    world.events().mouseDown(mouseButton::left, {200, 200});
    world.advance(seconds(2));
    EXPECT_EQ(received(), std::vector<std::string>{"left-down"}) << "the system let the press pass";
    EXPECT_EQ(
        logSink->messages("EventTap"), std::vector<std::string>{"Event tap was disabled (4294967294); re-enabled"});

    handlerTakes = {};
    world.events().mouseUp(mouseButton::left, {200, 200});
    world.runUntilIdle();
    EXPECT_TRUE(received().empty()) << "the tap is on again and swallows";
    EXPECT_EQ(asked.size(), 2u);
}

/// Taps that refuse every creation after the first `allowed`, and keep the callbacks of those they made.
class RefusingTaps final : public EventTaps {
public:
    // `inner` is kept by reference and has to outlive this object.
    explicit RefusingTaps(EventTaps& inner, int allowed)
        : inner(inner)
        , allowed(allowed)
    {
    }
    std::shared_ptr<EventTap> createTap(EventTapLocation location, EventTapPlacement placement, EventTapOptions options,
        EventMask mask, Callback callback) override
    {
        // The test uses the value before the decrement. With `allowed` at 1, the first call sees 1
        // and creates a tap, the second sees 0 and gets null, and later calls see negative numbers
        // and are refused too.
        if (allowed-- <= 0)
            return nullptr;
        // Copied before the next line moves the callback away.
        callbacks.push_back(callback);
        return inner.createTap(location, placement, options, mask, std::move(callback));
    }
    void post(EventTapLocation location, const InputEvent& event) override { inner.post(location, event); }
    InputEvent keyboardEvent(EventSourceState state, std::uint16_t code, bool isKeyDown) override
    {
        return inner.keyboardEvent(state, code, isKeyDown);
    }

    // In order of creation, so the front one belongs to the mouse tap, which is created before the
    // keyboard tap.
    std::vector<Callback> callbacks;

private:
    EventTaps& inner;
    int allowed;
};

TEST_F(MiddleClickTapTest, ACallbackOffTheMainThreadPassesItsEventWithoutAskingTheHandler)
{
    // Allows both taps, so start() runs as usual and the wrapper serves only to expose the
    // callbacks. The fixture's own tap stays unstarted, which leaves this one alone on the system.
    RefusingTaps taps(world.events(), 2);
    int handlerCalls = 0;
    MiddleClickTap watched(taps, world.logs(), world.runtime(), [&](EventType, const InputEvent&) {
        ++handlerCalls;
        return true;
    });
    ASSERT_TRUE(watched.start());
    ASSERT_FALSE(taps.callbacks.empty());

    // The test's own thread is not the main thread: as if the system called the tap from elsewhere.
    InputEvent press{.type = EventType::otherMouseDown, .location = {200, 200}, .buttonNumber = mouseButton::middle};
    // The handler would have swallowed the press, so an equal event coming back shows that it was
    // not consulted.
    EXPECT_EQ(taps.callbacks.front()(EventType::otherMouseDown, press), std::optional<InputEvent>(press));
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_TRUE(logSink->contains("Event tap callback ran off the main thread (25); passed the event on", "EventTap"));

    // The system's own delivery runs the callback on the main thread, where the handler is asked.
    world.events().mouseDown(mouseButton::middle, {200, 200});
    world.runUntilIdle();
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_TRUE(received().empty());
}

TEST_F(MiddleClickTapTest, AMissingKeyboardTapIsLoggedAndTolerated)
{
    // The mouse tap takes the single permitted creation and the keyboard tap gets null.
    RefusingTaps taps(world.events(), 1);
    MiddleClickTap mouseOnly(taps, world.logs(), world.runtime(), [](EventType, const InputEvent&) { return true; });
    EXPECT_TRUE(mouseOnly.start());
    EXPECT_TRUE(mouseOnly.hasMouseTap());
    EXPECT_FALSE(mouseOnly.hasKeyTap());
    EXPECT_TRUE(logSink->contains("Couldn't create the keyboard tap; Escape won't close the panel", "EventTap"));

    // The flag is remembered even with no keyboard tap to switch on, and no new creation follows,
    // so one tap remains.
    mouseOnly.setWatchingKeys(true);
    EXPECT_TRUE(mouseOnly.watchingKeys());
    EXPECT_EQ(world.events().taps().size(), 1u);
}

TEST_F(MiddleClickTapTest, DestructionRemovesTheTaps)
{
    {
        // This handler swallows whatever it is asked about, so a tap that outlived the scope would
        // keep the later press from "web".
        MiddleClickTap shortLived(
            world.events(), world.logs(), world.runtime(), [](EventType, const InputEvent&) { return true; });
        ASSERT_TRUE(shortLived.start());
        EXPECT_EQ(world.events().taps().size(), 2u);
    }
    EXPECT_TRUE(world.events().taps().empty());
    world.events().mouseDown(mouseButton::middle, {200, 200});
    world.runUntilIdle();
    EXPECT_EQ(received(), std::vector<std::string>{"middle-down"});
}

} // namespace
} // namespace quarrow
