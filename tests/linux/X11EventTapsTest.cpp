// Xlib's macros (None, Bool, Status) would break GoogleTest's own names: GoogleTest comes first.
// clang-format off
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
// clang-format on

#include "host/linux/X11EventTaps.h"

#include "DesktopSession.h"
#include "capture/MiddleClickTap.h"
#include "host/linux/X11WindowList.h"
#include "host/linux/X11Workspace.h"
#include "platform/KeyCodes.h"

namespace quarrow::test {
namespace {

/// A plain X window of the test's own, managed by the window manager, that records the presses it receives.
class X11EventTapsTest : public ::testing::Test {
protected:
    // The window is created at (100, 100), but the window manager may put it elsewhere. The
    // fixture therefore waits for the window to be managed and visible, then reads its real place
    // into `frame`, and the tests derive every click position from that. The taps are opened last,
    // when the target can already receive input.
    void SetUp() override
    {
        ASSERT_TRUE(user);
        Display* display = session.x11->display();
        target = XCreateSimpleWindow(display, session.x11->root(), 100, 100, 400, 300, 0, 0, 0xFFFFFF);
        XStoreName(display, target, "Quarrow tap target");
        // Only these three kinds of input are recorded. Key releases are not selected, so the
        // tests can count key presses alone.
        XSelectInput(display, target, ButtonPressMask | ButtonReleaseMask | KeyPressMask);
        XMapWindow(display, target);
        XFlush(display);
        X11WindowList windows(*session.x11);
        // Being in the client list shows that the window manager has taken the window on, and
        // being viewable shows that it is mapped. A click faked before both hold could land on
        // whatever lies beneath.
        ASSERT_TRUE(session.waitUntil([&] {
            auto clients = session.x11->numbers(session.x11->root(), "_NET_CLIENT_LIST");
            return clients && std::find(clients->begin(), clients->end(), target) != clients->end()
                && session.x11->isViewable(target);
        }));
        auto rect = session.x11->rootRect(target);
        ASSERT_TRUE(rect);
        frame = *rect;
        taps = X11EventTaps::open(session.runtime, session.logs);
        ASSERT_TRUE(taps);
    }

    // The tap goes before the object that made it, and both go before the window. The session is
    // needed to the end, because its connection destroys the window.
    void TearDown() override
    {
        tap.reset();
        taps.reset();
        XDestroyWindow(session.x11->display(), target);
        XFlush(session.x11->display());
    }

    /// Installs one tap for `mask` that keeps what `answer` says and records every event it sees.
    void installTap(EventMask mask, std::function<bool(const InputEvent&)> keeps)
    {
        // The handler's answer decides the event's fate: an empty optional keeps it from the
        // application, and returning the event lets it pass.
        tap = taps->createTap(EventTapLocation::session, EventTapPlacement::headInsert, EventTapOptions::activeFilter,
            mask, [this, keeps](EventType, const InputEvent& event) -> std::optional<InputEvent> {
                // Recorded before `keeps` is asked, so `seen` holds kept events as well as passed
                // ones, in the order the tap was shown them.
                seen.push_back(event);
                if (keeps(event))
                    return std::nullopt;
                return event;
            });
        ASSERT_TRUE(tap);
        tap->setEnabled(true);
        // Enabling the tap is not enough to start clicking. Clicks come over another connection,
        // so the tests wait for this state after each change to a tap before they fake input.
        ASSERT_TRUE(session.waitUntil([&] { return taps->isInstalled(); }));
    }

    /// A press and release as hardware would make them, through a connection of the "user".
    void click(unsigned int button, Point where)
    {
        // Screen -1 means the one the pointer is on, and the position is in root coordinates, cut
        // to whole pixels. The last argument of the XTest calls is a delay in milliseconds;
        // CurrentTime is 0, so there is none.
        XTestFakeMotionEvent(user->display(), -1, int(where.x), int(where.y), CurrentTime);
        XTestFakeButtonEvent(user->display(), button, True, CurrentTime);
        XTestFakeButtonEvent(user->display(), button, False, CurrentTime);
        // Flushing only sends the requests. Nothing needs to have arrived anywhere when this
        // returns, so callers have to wait for the effect.
        XFlush(user->display());
    }

    /// Escape pressed and let go as a keyboard would, through the "user"'s connection.
    void typeEscape()
    {
        const auto code = XKeysymToKeycode(user->display(), XK_Escape);
        XTestFakeKeyEvent(user->display(), code, True, CurrentTime);
        XTestFakeKeyEvent(user->display(), code, False, CurrentTime);
        XFlush(user->display());
    }

    /// Makes the target window the one keys go to.
    void focusTarget()
    {
        X11Workspace(*session.x11).activateWindow(target);
        ASSERT_TRUE(session.waitUntil([&] { return X11Workspace(*session.x11).activeWindow() == target; }));
    }

    /// The events the target window received so far, by type.
    std::vector<XEvent> received(int type)
    {
        // XPending reads what has arrived without blocking, so this drains the connection and
        // returns at once. Events for other windows are dropped. Those for the target pile up in
        // `events` across calls, so the result is the whole history since the last clear, not just
        // the news.
        Display* display = session.x11->display();
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.xany.window == target)
                events.push_back(event);
        }
        std::vector<XEvent> result;
        for (const auto& event : events)
            if (event.type == type)
                result.push_back(event);
        return result;
    }

    /** Waits for the target window to receive an event of each of `types` while the main queue stands still (no
        callback runs), reading only the test's own connection. */
    bool receivedWithoutMainLoop(std::initializer_list<int> types, Duration limit)
    {
        const auto deadline = session.runtime.clock().now() + limit;
        Display* display = session.x11->display();
        while (std::any_of(types.begin(), types.end(), [&](int type) { return received(type).empty(); })) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - session.runtime.clock().now());
            if (left.count() <= 0)
                return false;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
        }
        return true;
    }

    // Counts what the handler has recorded so far and runs nothing itself. To see new events it
    // has to be called from within a wait that lets the main queue run.
    std::size_t seenOf(EventType type) const
    {
        return std::count_if(seen.begin(), seen.end(), [&](const InputEvent& e) { return e.type == type; });
    }

    // Declared first, so it is built before the members that use it and destroyed after them.
    DesktopSession session;
    // A connection separate from the session's, so that faked input comes from another client than
    // the one that owns the window and the taps.
    std::unique_ptr<X11Connection> user = X11Connection::open();
    XWindowId target = 0;
    Rect frame;
    std::unique_ptr<X11EventTaps> taps;
    std::shared_ptr<EventTap> tap;
    // What the tap was shown, whereas `events` is what the window received. Comparing the two
    // tells a kept event from a passed one.
    std::vector<InputEvent> seen;
    std::vector<XEvent> events;
};

// Middle clicks arrive as the "other" button types and left clicks under their own. The notice
// that a tap was switched off reaches the handler without having a bit here.
constexpr EventMask mouseMask = eventMaskBit(EventType::otherMouseDown) | eventMaskBit(EventType::otherMouseUp)
    | eventMaskBit(EventType::otherMouseDragged) | eventMaskBit(EventType::leftMouseDown)
    | eventMaskBit(EventType::leftMouseUp);

// One tap serves all three steps, because its handler reads `keepsMiddle` by reference: it passes
// the first click, keeps the second, then lets the posted copy of the second through.
TEST_F(X11EventTapsTest, MiddlePressPassedReachesTheWindowUnchangedAndOneKeptReachesItOnlyWhenPostedAgain)
{
    bool keepsMiddle = false;
    installTap(mouseMask, [&](const InputEvent& event) {
        // Without the marker check the posted copies would be kept like the originals, and the
        // window would never get the second click.
        return keepsMiddle && event.buttonNumber == mouseButton::middle && event.sourceUserData != ownEventMarker;
    });
    // The offsets from the frame's corner come back as the window's own coordinates: a click at
    // minX + 40, minY + 30 must be reported by the window as x 40, y 30.
    const Point first{frame.minX() + 40, frame.minY() + 30};

    // Passed: the press is replayed to the window under the pointer, at the same spot; its release follows it there.
    click(2, first);
    ASSERT_TRUE(session.waitUntil([&] { return received(ButtonRelease).size() == 1; }));
    auto presses = received(ButtonPress);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].xbutton.button, 2u);
    EXPECT_EQ(presses[0].xbutton.x, 40);
    EXPECT_EQ(presses[0].xbutton.y, 30);
    ASSERT_EQ(seenOf(EventType::otherMouseDown), 1u);
    EXPECT_EQ(seen[0].location, session.x11->toGlobal(first.x, first.y));
    EXPECT_EQ(seen[0].clickState, 1);
    EXPECT_EQ(seen[0].sourceUserData, 0);
    EXPECT_EQ(seenOf(EventType::otherMouseUp), 0u) << "a press let through takes its release to the application";

    // Kept: the press and its release reach only the tap.
    keepsMiddle = true;
    // Emptied so that indexes start at the second click: 0 is the kept press, 1 its release and 2
    // the posted press.
    seen.clear();
    const Point second{frame.minX() + 200, frame.minY() + 150};
    click(2, second);
    ASSERT_TRUE(session.waitUntil([&] { return seenOf(EventType::otherMouseUp) == 1; }));
    ASSERT_EQ(seenOf(EventType::otherMouseDown), 1u);
    // Copies, not references: posting makes the handler append to `seen`, which may move its
    // elements.
    const InputEvent heldDown = seen[0];
    const InputEvent heldUp = seen.back();
    EXPECT_EQ(heldDown.location, session.x11->toGlobal(second.x, second.y));

    // Posted again as the program's own: the tap recognises them and lets them pass; the window gets the click once.
    for (auto event : {heldDown, heldUp}) {
        event.sourceUserData = ownEventMarker;
        taps->post(EventTapLocation::session, event);
    }
    // The history was not cleared, so the count is two: the release of the first click and the
    // posted one.
    ASSERT_TRUE(session.waitUntil([&] { return received(ButtonRelease).size() == 2; }));
    presses = received(ButtonPress);
    ASSERT_EQ(presses.size(), 2u) << "the kept press never reached the window";
    EXPECT_EQ(presses[1].xbutton.x, 200);
    EXPECT_EQ(presses[1].xbutton.y, 150);
    ASSERT_EQ(seenOf(EventType::otherMouseDown), 2u);
    EXPECT_EQ(seen[2].sourceUserData, ownEventMarker);
}

// The handler keeps both halves of the click and has them replayed once it holds the release. The
// replay is marked as the program's own, so it must get past the tap without coming back to the
// handler.
TEST_F(X11EventTapsTest, TheProgramsTapKeepsAMiddleClickAndReplaysItAsItsOwnWithoutDecidingItAgain)
{
    std::vector<InputEvent> held;
    int asked = 0;
    MiddleClickTap programTap(*taps, session.logs, session.runtime, [&](EventType type, InputEvent& event) {
        // Other event types pass and are not counted, so `asked` tells only of presses and
        // releases of this kind.
        if (type != EventType::otherMouseDown && type != EventType::otherMouseUp)
            return false;
        ++asked;
        held.push_back(event);
        // Queued rather than called here, so the replay runs after the handler has given its
        // answer for the release.
        if (type == EventType::otherMouseUp)
            session.runtime.mainQueue().async([&] { replayAsOwn(*taps, held); });
        return true;
    });
    ASSERT_TRUE(programTap.start());
    ASSERT_TRUE(session.waitUntil([&] { return taps->isInstalled(); }));

    click(2, {frame.minX() + 120, frame.minY() + 80});
    ASSERT_TRUE(session.waitUntil([&] { return received(ButtonRelease).size() == 1; }));
    auto presses = received(ButtonPress);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].xbutton.button, 2u);
    EXPECT_EQ(presses[0].xbutton.x, 120);
    EXPECT_EQ(presses[0].xbutton.y, 80);
    // Two calls are the user's press and release. If the replay were handed on too, the count
    // would rise to four, and its release would queue yet another replay.
    EXPECT_EQ(asked, 2) << "the replayed press passes the tap without reaching the handler";
}

// Each answer is tried with 50 clicks in a row, since a press and release that get separated may
// show only now and then. A closing left click marks the point at which everything sent before it
// has arrived, so surplus events are counted too.
TEST_F(X11EventTapsTest, EveryMiddlePressReachesTheWindowWithItsReleaseOrNeitherDoes)
{
    // What a tap does with the user's middle presses and releases; its own posted events always pass.
    enum class Answer { passes, replaysAtOnce, replaysOnRelease, swallows };
    struct Case {
        const char* name;
        Answer answer;
        bool reachesWindow;
    };
    const Case cases[] = {
        {"passed", Answer::passes, true},
        // Posted again as the program's own straight away, mostly before the release has reached the taps: the
        // button is still down at the server then.
        {"swallowed and replayed at once", Answer::replaysAtOnce, true},
        {"swallowed and replayed with its release", Answer::replaysOnRelease, true},
        {"swallowed with its release", Answer::swallows, false},
    };
    constexpr int clicks = 50;
    const Point spot{frame.minX() + 150, frame.minY() + 100};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both locals are fresh for each case, and the handler refers to them. The tap therefore
        // has to be invalidated before the round ends.
        std::vector<InputEvent> kept;
        int ups = 0;
        tap = taps->createTap(EventTapLocation::session, EventTapPlacement::headInsert, EventTapOptions::activeFilter,
            mouseMask, [&](EventType type, const InputEvent& event) -> std::optional<InputEvent> {
                // Own events and other buttons are let through before the counting, so neither the
                // replays nor the closing left click change `ups`.
                if (event.sourceUserData == ownEventMarker || event.buttonNumber != mouseButton::middle)
                    return event;
                ups += type == EventType::otherMouseUp;
                switch (c.answer) {
                case Answer::passes:
                    return event;
                // Only the press is swallowed and posted again. The user's real release passes and
                // has to end the replayed press at the window.
                case Answer::replaysAtOnce:
                    if (type != EventType::otherMouseDown)
                        return event;
                    // The event is captured by value, because the handler's reference need not
                    // outlive the call while the replay runs later.
                    session.runtime.mainQueue().async([&, event] { replayAsOwn(*taps, {event}); });
                    return std::nullopt;
                case Answer::replaysOnRelease:
                    kept.push_back(event);
                    // When the queued replay runs, the exchange hands over the press and release
                    // together and leaves `kept` empty for the next click.
                    if (type == EventType::otherMouseUp)
                        session.runtime.mainQueue().async([&] { replayAsOwn(*taps, std::exchange(kept, {})); });
                    return std::nullopt;
                case Answer::swallows:
                    return std::nullopt;
                }
                return event;
            });
        ASSERT_TRUE(tap);
        tap->setEnabled(true);
        ASSERT_TRUE(session.waitUntil([&] { return taps->isInstalled(); }));
        // Drops the previous case's events, so the counts below start from zero.
        events.clear();

        for (int i = 0; i < clicks; ++i) {
            click(2, spot);
            // One click is finished before the next begins. When the window gets the clicks, its
            // releases are counted: click 0 waits for one, click 49 for fifty. Swallowed clicks
            // leave no trace there, so the releases seen by the tap are counted instead.
            if (c.reachesWindow)
                ASSERT_TRUE(session.waitUntil([&] { return int(received(ButtonRelease).size()) == i + 1; }))
                    << "click " << i << " reached the window without its release";
            else
                ASSERT_TRUE(session.waitUntil([&] { return ups == i + 1; }));
        }
        // A left click always reaches the window, after whatever the taps sent before it.
        click(1, spot);
        ASSERT_TRUE(session.waitUntil([&] {
            auto releases = received(ButtonRelease);
            return !releases.empty() && releases.back().xbutton.button == 1;
        }));
        // The extra one is the closing left click: 50 + 1 = 51 where the clicks get through, 0 + 1
        // = 1 where they are swallowed.
        const int expected = c.reachesWindow ? clicks : 0;
        EXPECT_EQ(int(received(ButtonPress).size()), expected + 1);
        EXPECT_EQ(int(received(ButtonRelease).size()), expected + 1);
        EXPECT_EQ(ups, c.answer == Answer::passes ? 0 : clicks) << "a press let through takes its release along";
        tap->invalidate();
        ASSERT_TRUE(session.waitUntil([&] { return taps->isInstalled(); }));
    }
}

TEST_F(X11EventTapsTest, APressTheMainQueueDoesNotAnswerInTimeGoesThroughAndTheTapIsSwitchedOff)
{
    installTap(mouseMask, [](const InputEvent&) { return true; });
    click(2, {frame.minX() + 50, frame.minY() + 50});
    // Nothing runs the main queue, so nobody answers: the press must not stay frozen.
    ASSERT_TRUE(receivedWithoutMainLoop({ButtonPress}, seconds(10)));
    EXPECT_EQ(received(ButtonPress)[0].xbutton.button, 2u);
    ASSERT_TRUE(session.waitUntil([&] { return seenOf(EventType::tapDisabledByTimeout) == 1; }));
    EXPECT_EQ(seenOf(EventType::otherMouseDown), 0u) << "a press that went through is not handed on late";
    EXPECT_FALSE(tap->isEnabled());

    // Switched on again, the tap decides the next press.
    tap->setEnabled(true);
    ASSERT_TRUE(session.waitUntil([&] { return taps->isInstalled(); }));
    click(2, {frame.minX() + 60, frame.minY() + 60});
    ASSERT_TRUE(session.waitUntil([&] { return seenOf(EventType::otherMouseUp) == 1; }));
    EXPECT_EQ(received(ButtonPress).size(), 1u);
}

TEST_F(X11EventTapsTest, APointerAndAKeyboardFrozenTogetherAreEachLetGoWithinTheLimitWhenTheMainQueueIsStuck)
{
    focusTarget();
    installTap(mouseMask, [](const InputEvent&) { return true; });
    auto keyTap
        = taps->createTap(EventTapLocation::session, EventTapPlacement::headInsert, EventTapOptions::activeFilter,
            eventMaskBit(EventType::keyDown), [&](EventType, const InputEvent& event) -> std::optional<InputEvent> {
                seen.push_back(event);
                return std::nullopt;
            });
    ASSERT_TRUE(keyTap);
    keyTap->setEnabled(true);
    ASSERT_TRUE(session.waitUntil([&] { return taps->isInstalled(); }));

    // The middle press freezes the pointer; Escape, pressed while the press waits, freezes the keyboard as well.
    const auto pressed = session.runtime.clock().now();
    click(2, {frame.minX() + 50, frame.minY() + 50});
    typeEscape();
    // Nothing runs the main queue: each device is let go a second after it froze (the rest is the server's time).
    ASSERT_TRUE(receivedWithoutMainLoop({ButtonPress, KeyPress}, seconds(10)))
        << "pointer let go: " << !received(ButtonPress).empty() << ", keyboard: " << !received(KeyPress).empty();
    EXPECT_LT(session.runtime.clock().now() - pressed, seconds(3));
    EXPECT_EQ(received(ButtonPress)[0].xbutton.button, 2u);

    ASSERT_TRUE(session.waitUntil([&] { return seenOf(EventType::tapDisabledByTimeout) == 2; }))
        << "each tap is told it was switched off";
    EXPECT_EQ(seenOf(EventType::otherMouseDown), 0u);
    EXPECT_EQ(seenOf(EventType::keyDown), 0u) << "an event that went through is not handed on late";
    EXPECT_FALSE(tap->isEnabled());
    EXPECT_FALSE(keyTap->isEnabled());
}

// The handler asks to keep every event, yet left clicks must arrive at the window all the same.
// The tap can only observe them.
TEST_F(X11EventTapsTest, LeftPressesAreSeenWithTheirPlaceCountAndOwnMarkButAlwaysReachTheWindow)
{
    installTap(mouseMask, [](const InputEvent&) { return true; });
    const Point spot{frame.minX() + 60, frame.minY() + 70};
    click(1, spot);
    click(1, spot);
    ASSERT_TRUE(session.waitUntil([&] { return seenOf(EventType::leftMouseUp) == 2; }));
    ASSERT_TRUE(session.waitUntil([&] { return received(ButtonRelease).size() == 2; }));
    EXPECT_EQ(received(ButtonPress).size(), 2u) << "raw events are seen after the fact; the press cannot be kept";
    std::vector<InputEvent> downs;
    // `seen` holds the releases as well, so the presses are picked out to compare the first click
    // with the second.
    for (const auto& event : seen)
        if (event.type == EventType::leftMouseDown)
            downs.push_back(event);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].location, session.x11->toGlobal(spot.x, spot.y));
    EXPECT_EQ(downs[0].buttonNumber, mouseButton::left);
    EXPECT_EQ(downs[0].sourceUserData, 0);
    EXPECT_EQ(downs[0].clickState, 1);
    EXPECT_EQ(downs[1].clickState, 2) << "the second press at the same spot continues the click";

    // The program's own press, posted with the marker, comes back with it.
    InputEvent own;
    own.type = EventType::leftMouseDown;
    own.buttonNumber = mouseButton::left;
    // A hundred pixels beside the earlier clicks, so the location check at the end cannot be met
    // by one of them.
    own.location = session.x11->toGlobal(spot.x + 100, spot.y);
    own.sourceUserData = ownEventMarker;
    taps->post(EventTapLocation::session, own);
    // The same object is posted again with only its type changed, so button, place and marker stay
    // equal for press and release.
    own.type = EventType::leftMouseUp;
    taps->post(EventTapLocation::session, own);
    // Three releases are the user's two and the program's one. The last two entries in `seen` are
    // then the posted press and release.
    ASSERT_TRUE(session.waitUntil([&] { return seenOf(EventType::leftMouseUp) == 3; }));
    EXPECT_EQ(seen[seen.size() - 2].sourceUserData, ownEventMarker);
    EXPECT_EQ(seen.back().sourceUserData, ownEventMarker);
    EXPECT_EQ(seen[seen.size() - 2].location, own.location);
}

TEST_F(X11EventTapsTest, EscapeIsGrabbedWhileKeysAreWatchedAndKeptOrReplayedToTheFocusedWindow)
{
    focusTarget();
    int escapes = 0;
    installTap(eventMaskBit(EventType::keyDown), [&](const InputEvent& event) {
        ++escapes;
        return event.keyCode == keyCode::escape && escapes == 1;
    });
    typeEscape();
    typeEscape();
    ASSERT_TRUE(session.waitUntil([&] { return received(KeyPress).size() == 1; }));
    EXPECT_EQ(escapes, 2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].keyCode, keyCode::escape);

    // Switched off, the grab goes: Escape reaches the window without the tap.
    tap->setEnabled(false);
    ASSERT_TRUE(session.waitUntil([&] { return taps->isInstalled(); }));
    typeEscape();
    ASSERT_TRUE(session.waitUntil([&] { return received(KeyPress).size() == 2; }));
    EXPECT_EQ(escapes, 2);
}

TEST_F(X11EventTapsTest, TheProgramsTapDoesNotStartWhileAnotherProgramHoldsTheMiddleButtonAndStartsOnceItLetsGo)
{
    // How the other program holds the button: XInput 2 and the core protocol keep their grabs apart.
    struct Case {
        const char* name;
        std::function<void(Display*)> grab;
    };
    const Case cases[] = {
        {"through XInput 2",
            [](Display* display) {
                int pointer = 0;
                XIGetClientPointer(display, None, &pointer);
                std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
                XISetMask(bits.data(), XI_ButtonPress);
                XIEventMask mask{pointer, static_cast<int>(bits.size()), bits.data()};
                XIGrabModifiers modifiers{static_cast<int>(XIAnyModifier), 0};
                ASSERT_EQ(XIGrabButton(display, pointer, 2, DefaultRootWindow(display), None, XIGrabModeAsync,
                              XIGrabModeAsync, False, &mask, 1, &modifiers),
                    0);
            }},
        {"through the core protocol",
            [](Display* display) {
                XGrabButton(display, 2, AnyModifier, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                    GrabModeAsync, None, None);
            }},
    };
    auto log = std::make_shared<CaptureLogSink>();
    session.logs.addSink(log);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The grab of the previous case's taps is let go first.
        ASSERT_TRUE(session.waitUntil([&] { return taps->isInstalled(); }));
        log->clear();
        auto other = X11Connection::open();
        ASSERT_TRUE(other);
        c.grab(other->display());
        XSync(other->display(), False);

        int asked = 0;
        MiddleClickTap programTap(*taps, session.logs, session.runtime, [&](EventType type, InputEvent&) {
            asked += type == EventType::otherMouseDown;
            return false;
        });
        EXPECT_FALSE(programTap.start()) << "a refused grab is a failed start";
        EXPECT_FALSE(programTap.hasMouseTap());
        EXPECT_TRUE(log->contains("Couldn't grab the middle button: another program holds it", "EventTap"));

        // The other program ends, and its grab with it: the next try starts the taps, and they see the middle button.
        other.reset();
        ASSERT_TRUE(programTap.start());
        ASSERT_TRUE(session.waitUntil([&] { return taps->isInstalled(); }));
        events.clear();
        click(2, {frame.minX() + 30, frame.minY() + 40});
        ASSERT_TRUE(session.waitUntil([&] { return received(ButtonRelease).size() == 1; }));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(received(ButtonPress).size(), 1u);
    }
    session.logs.removeSink(log);
}

} // namespace
} // namespace quarrow::test
