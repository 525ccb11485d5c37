// Xlib's macros (None, Bool, Status) would break GoogleTest's own names: GoogleTest comes first.
// clang-format off
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#include "host/linux/X11Hotkeys.h"

#include <algorithm>
#include <vector>

#include "DesktopSession.h"
#include "host/linux/X11Workspace.h"

namespace quarrow::test {
namespace {

/** The hotkeys of the program, and a plain window of the test's own that has the keyboard and records every key it
    receives. Keys come from a connection of the "user" through XTest, as a keyboard would send them. */
class X11HotkeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(user);
        Display* display = session.x11->display();
        target = XCreateSimpleWindow(display, session.x11->root(), 100, 100, 400, 300, 0, 0, 0xFFFFFF);
        XStoreName(display, target, "Quarrow hotkey target");
        XSelectInput(display, target, KeyPressMask | KeyReleaseMask);
        XMapWindow(display, target);
        XFlush(display);
        ASSERT_TRUE(session.waitUntil([&] {
            auto clients = session.x11->numbers(session.x11->root(), "_NET_CLIENT_LIST");
            return clients && std::find(clients->begin(), clients->end(), target) != clients->end()
                && session.x11->isViewable(target);
        }));
        X11Workspace(*session.x11).activateWindow(target);
        ASSERT_TRUE(session.waitUntil([&] { return X11Workspace(*session.x11).activeWindow() == target; }));
        hotkeys = X11Hotkeys::open(session.runtime, session.logs);
        ASSERT_TRUE(hotkeys);
    }

    void TearDown() override
    {
        hotkeys.reset();
        XDestroyWindow(session.x11->display(), target);
        XFlush(session.x11->display());
    }

    std::optional<std::string> hold(const char* text)
    {
        const auto combination = KeyCombination::parse(text);
        EXPECT_TRUE(combination) << text;
        return hotkeys->hold(*combination, [this] { ++presses; });
    }

    KeyCode code(KeySym keysym) const { return XKeysymToKeycode(user->display(), keysym); }

    /// Presses `key` with `modifiers` held down, then types `marker` alone, which the window receives after whatever
    /// of the chord reached it.
    void chord(const std::vector<KeySym>& modifiers, KeySym key, KeySym marker = XK_a)
    {
        Display* display = user->display();
        for (const KeySym modifier : modifiers)
            XTestFakeKeyEvent(display, code(modifier), True, CurrentTime);
        XTestFakeKeyEvent(display, code(key), True, CurrentTime);
        XTestFakeKeyEvent(display, code(key), False, CurrentTime);
        for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
            XTestFakeKeyEvent(display, code(*modifier), False, CurrentTime);
        XTestFakeKeyEvent(display, code(marker), True, CurrentTime);
        XTestFakeKeyEvent(display, code(marker), False, CurrentTime);
        XFlush(display);
        ++markers;
    }

    /** Waits until the window has received every marker typed so far (or, with `presses`, that many presses of
        `keysym`'s key); answers how many of its key events were of that key. */
    int receivedOf(KeySym keysym, int presses = 0)
    {
        Display* display = session.x11->display();
        const KeyCode marker = presses > 0 ? code(keysym) : code(XK_a);
        const int wanted = presses > 0 ? presses : markers;
        EXPECT_TRUE(session.waitUntil([&] {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.xany.window == target && (event.type == KeyPress || event.type == KeyRelease))
                    keys.push_back(event.xkey);
            }
            return std::count_if(keys.begin(), keys.end(), [&](const XKeyEvent& key) {
                return key.type == KeyPress && key.keycode == marker;
            }) >= wanted;
        })) << "the window did not get the keys typed after the shortcut";
        return int(
            std::count_if(keys.begin(), keys.end(), [&](const XKeyEvent& key) { return key.keycode == code(keysym); }));
    }

    /// Sets the lock keys' modifiers as lit keys would, for the whole keyboard.
    void lock(unsigned int mask)
    {
        XkbLockModifiers(user->display(), XkbUseCoreKbd, LockMask | numLockMask(), mask);
        XSync(user->display(), False);
    }

    unsigned int numLockMask() const
    {
        unsigned int mask = 0;
        XModifierKeymap* map = XGetModifierMapping(user->display());
        for (int i = 0; i < 8 * map->max_keypermod; ++i)
            if (map->modifiermap[i] != 0 && map->modifiermap[i] == code(XK_Num_Lock))
                mask = 1u << (i / map->max_keypermod);
        XFreeModifiermap(map);
        return mask;
    }

    DesktopSession session;
    std::unique_ptr<X11Connection> user = X11Connection::open();
    /// Another program on the display.
    std::unique_ptr<X11Connection> other = X11Connection::open();
    XWindowId target = 0;
    std::unique_ptr<X11Hotkeys> hotkeys;
    int presses = 0;
    int markers = 0;
    std::vector<XKeyEvent> keys;
};

TEST_F(X11HotkeysTest, TheCombinationReachesTheProgramWhateverTheLockKeysAndNeverTheFocusedWindow)
{
    ASSERT_EQ(hold("control+option+space"), std::nullopt);
    ASSERT_NE(numLockMask(), 0u) << "the keyboard's map has no Num Lock";
    const std::shared_ptr<void> unlocked(nullptr, [&](void*) { lock(0); });
    struct Locks {
        const char* what;
        unsigned int mask;
    };
    for (const Locks row : {Locks{"no lock key", 0}, Locks{"Caps Lock", LockMask}, Locks{"Num Lock", numLockMask()},
             Locks{"both", LockMask | numLockMask()}}) {
        SCOPED_TRACE(row.what);
        lock(row.mask);
        const int before = presses;
        chord({XK_Control_L, XK_Alt_L}, XK_space);
        EXPECT_EQ(receivedOf(XK_space), 0) << "the window got the shortcut's key";
        EXPECT_TRUE(session.waitUntil([&] { return presses == before + 1; })) << presses - before << " presses";
    }
    lock(0);

    // Other modifiers make another combination, which the window gets.
    chord({XK_Control_L, XK_Shift_L, XK_Alt_L}, XK_space);
    EXPECT_EQ(receivedOf(XK_space), 2);

    // Held anew, the combination before is the window's again; let go, so is the new one.
    ASSERT_EQ(hold("shift+command+f5"), std::nullopt);
    chord({XK_Control_L, XK_Alt_L}, XK_space);
    EXPECT_EQ(receivedOf(XK_space), 4);
    chord({XK_Super_L, XK_Shift_L}, XK_F5);
    EXPECT_EQ(receivedOf(XK_F5), 0);
    EXPECT_TRUE(session.waitUntil([&] { return presses == 5; })) << presses;
    hotkeys->release();
    chord({XK_Super_L, XK_Shift_L}, XK_F5);
    EXPECT_EQ(receivedOf(XK_F5), 2);
    EXPECT_EQ(presses, 5);
}

TEST_F(X11HotkeysTest, AKeyHeldDownUntilItRepeatsIsOnePress)
{
    ASSERT_EQ(hold("control+f6"), std::nullopt);
    Display* display = user->display();
    // Keys repeat after 50 ms, every 20 ms, as long as they are held down; the window sees a key it gets repeat.
    ASSERT_TRUE(XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 50, 20));
    XTestFakeKeyEvent(display, code(XK_b), True, CurrentTime);
    XFlush(display);
    EXPECT_GT(receivedOf(XK_b, 3), 2) << "the server does not repeat keys";
    XTestFakeKeyEvent(display, code(XK_b), False, CurrentTime);

    XTestFakeKeyEvent(display, code(XK_Control_L), True, CurrentTime);
    XTestFakeKeyEvent(display, code(XK_F6), True, CurrentTime);
    XFlush(display);
    ASSERT_TRUE(session.waitUntil([&] { return presses == 1; }));
    EXPECT_FALSE(session.waitUntil([&] { return presses > 1; }, seconds(1))) << presses << " presses";
    XTestFakeKeyEvent(display, code(XK_F6), False, CurrentTime);
    XTestFakeKeyEvent(display, code(XK_Control_L), False, CurrentTime);
    XFlush(display);

    // Pressed again after its release, it is a press again.
    chord({XK_Control_L}, XK_F6);
    EXPECT_EQ(receivedOf(XK_F6), 0);
    EXPECT_TRUE(session.waitUntil([&] { return presses == 2; })) << presses;
}

/// A combination another program holds first, with the modifiers it grabs it with.
struct Taken {
    const char* text;
    unsigned int modifiers;
    KeySym keysym;
    const char* refusal;
};

TEST_F(X11HotkeysTest, ACombinationAnotherProgramHoldsIsRefusedInTheDesktopsWordsAndNothingOfItIsKept)
{
    for (const Taken row : {Taken{"control+option+space", ControlMask | Mod1Mask, XK_space,
                                "Another program already uses Ctrl+Alt+Space."},
             Taken{"shift+command+page-up", ShiftMask | Mod4Mask, XK_Prior,
                 "Another program already uses Shift+Super+Page Up."}}) {
        SCOPED_TRACE(row.text);
        Display* display = other->display();
        const KeyCode key = code(row.keysym);
        const auto grab = [&](unsigned int locks) {
            return other->errorOf(X_GrabKey, [&] {
                XGrabKey(display, key, row.modifiers | locks, other->root(), False, GrabModeAsync, GrabModeAsync);
            });
        };
        // Only with Caps Lock: the program's grab without it is taken before the refusal comes.
        ASSERT_EQ(grab(LockMask), Success);
        EXPECT_EQ(hold(row.text), std::optional<std::string>(row.refusal));
        // What the program took before the refusal is free again.
        EXPECT_EQ(grab(0), Success) << "the program kept part of the combination";
        XUngrabKey(display, key, AnyModifier, other->root());
        XSync(display, False);
        EXPECT_EQ(hold(row.text), std::nullopt) << "refused once the other program let go";
        hotkeys->release();
    }
}

} // namespace
} // namespace quarrow::test
