/*
 * Runs the accessibility layer against real programs in an X11 session. The fixture opens it on
 * the session's X11 connection; the tests then start Thunar or zenity, wait until the program has
 * a window and shows up with one in the accessible tree, and read elements by hit test, by walking
 * the tree or by focus. Applications answer in their own time, so most steps poll through
 * waitUntil() before anything is asserted. The last test also sends keystrokes and watches them
 * arrive in the focused field.
 */
#include "host/linux/AtspiAccessibility.h"

#include <deque>

#include <gtest/gtest.h>

#include "DesktopSession.h"
#include "host/linux/X11EventTaps.h"
#include "host/linux/X11WindowList.h"
#include "host/linux/X11Workspace.h"
#include "platform/KeyCodes.h"

namespace quarrow::test {
namespace {

class AtspiAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can use the pointer
        // without checking it.
        ax = AtspiAccessibility::open(*session.x11);
        ASSERT_TRUE(ax);
    }

    // Absent both when the attribute can't be read and when its value isn't text, so callers pick
    // their own fallback.
    std::optional<std::string> text(const AXElement& element, const std::string& name)
    {
        auto value = ax->copyAttribute(element, name);
        return value ? axText(*value.value) : std::nullopt;
    }

    // Absent when the attribute can't be read or holds something other than a rectangle.
    std::optional<Rect> frame(const AXElement& element)
    {
        auto value = ax->copyAttribute(element, "AXFrame");
        if (!value)
            return std::nullopt;
        if (auto rect = std::get_if<Rect>(&*value.value))
            return *rect;
        return std::nullopt;
    }

    /// The application's accessible tree, once it has joined the bus with a window.
    AXElement waitForApplication(std::int32_t pid)
    {
        AXElement app;
        // The element is fetched anew on each try. The outcome of the wait isn't checked, so when
        // no window turns up the last element is returned and the caller's own assertions have to
        // fail.
        session.waitUntil([&] {
            app = ax->application(pid);
            auto count = ax->attributeCount(app, "AXWindows");
            return count && *count.value > 0;
        });
        return app;
    }

    /// The first element below `top`, breadth first, that `matches`.
    std::optional<AXElement> find(const AXElement& top, const std::function<bool(const AXElement&)>& matches)
    {
        std::deque<AXElement> queue{top};
        // The limits, 3000 elements visited and 200 children asked of each, keep a huge or
        // circular tree from running on. An element beyond them is reported as not found.
        for (int visited = 0; !queue.empty() && visited < 3000; ++visited) {
            auto element = queue.front();
            queue.pop_front();
            if (matches(element))
                return element;
            // An element whose children can't be read is treated as having none, and the search
            // goes on with the rest of the queue.
            if (auto children = ax->copyAttributeValues(element, "AXChildren", 0, 200))
                queue.insert(queue.end(), children.value->begin(), children.value->end());
        }
        return std::nullopt;
    }

    /// The roles from `element` up to its window, as the detector walks them.
    std::vector<std::string> trail(AXElement element)
    {
        std::vector<std::string> roles;
        // Stops at the window, at an element without a readable parent, or after 50 steps. A
        // caller must therefore check that the last role is "AXWindow" before relying on the
        // trail.
        for (int i = 0; i < 50 && element; ++i) {
            roles.push_back(text(element, "AXRole").value_or("?"));
            if (roles.back() == "AXWindow")
                break;
            auto parent = ax->copyAttribute(element, "AXParent");
            element = parent ? axElement(*parent.value).value_or(AXElement{}) : AXElement{};
        }
        return roles;
    }

    // Written from the inside out for failure messages: "AXTable" and "AXWindow" give "AXTable <-
    // AXWindow".
    static std::string joined(const std::vector<std::string>& parts)
    {
        std::string result;
        for (const auto& part : parts)
            result += (result.empty() ? "" : " <- ") + part;
        return result;
    }

    // Declared before the accessibility object, which was opened on its connection: members are
    // destroyed in reverse order, so the session goes last.
    DesktopSession session;
    std::unique_ptr<AtspiAccessibility> ax;
};

TEST_F(AtspiAccessibilityTest, HitTestInAFileManagerFindsItsFileViewAndItsLocationBarUnderTheirWindow)
{
    ScratchFolder folder("Hit test");
    LaunchedApp thunar({"thunar", folder.path()});
    auto window = session.waitForWindow(thunar.pid());
    ASSERT_TRUE(window);
    auto app = waitForApplication(thunar.pid());
    ASSERT_TRUE(ax->isProcessTrusted(false));

    // The file view fills the middle of the window.
    auto client = session.x11->rootRect(*window);
    ASSERT_TRUE(client);
    // The window's rectangle is in root coordinates and hit tests take global ones, hence the
    // conversion. A client area from x 100, 800 wide, is hit at 100 + 480 = 580.
    const Point middle = session.x11->toGlobal(client->minX() + client->size.width * 0.6, client->midY());
    // A window just mapped may still show only its frame (a busy machine lays Thunar out later): the hit test is asked
    // again until the file view is there, and its last answer is what fails.
    AXElement hit;
    std::vector<std::string> roles;
    // A file view can show up under several roles, so each of them is accepted.
    const auto isFileView = [](const std::string& role) {
        return role == "AXOutline" || role == "AXTable" || role == "AXList" || role == "AXGroup";
    };
    session.waitUntil([&] {
        auto result = ax->elementAtPosition(ax->systemWide(), float(middle.x), float(middle.y));
        if (!result)
            return false;
        hit = *result.value;
        roles = trail(hit);
        // More than one role is asked for so that a hit on the bare window doesn't pass as a hit
        // on something inside it.
        return roles.size() > 1 && roles.back() == "AXWindow" && isFileView(roles.front());
    });
    // Fatal, because front() below needs a trail that isn't empty.
    ASSERT_TRUE(roles.size() > 1 && roles.back() == "AXWindow") << joined(roles);
    EXPECT_EQ(ax->pid(hit).value, thunar.pid());
    auto hitFrame = frame(hit);
    ASSERT_TRUE(hitFrame);
    // Ties the two calls together: the frame must be in the same coordinates as the point of the
    // hit test.
    EXPECT_TRUE(hitFrame->contains(middle));
    EXPECT_TRUE(isFileView(roles.front()))
        << joined(roles) << " (" << text(hit, "AXRoleDescription").value_or("?") << ")";

    auto windowElement = ax->copyAttribute(app, "AXFocusedWindow");
    ASSERT_TRUE(windowElement);
    EXPECT_EQ(text(*axElement(*windowElement.value), "AXSubrole"), "AXStandardWindow");
    EXPECT_NE(text(*axElement(*windowElement.value), "AXTitle").value_or("").find("Hit test"), std::string::npos);

    // The location bar, an entry holding the folder shown: found by walking the tree, and again by a hit test at its
    // middle, as the same element.
    auto entry = find(*axElement(*windowElement.value), [&](const AXElement& element) {
        // rfind() from position 0 tests for a prefix, so the entry may show more after the
        // folder's path, such as a closing slash.
        return text(element, "AXRole") == "AXTextField"
            && text(element, "AXValue").value_or("").rfind(folder.path(), 0) == 0;
    });
    ASSERT_TRUE(entry);
    auto entryFrame = frame(*entry);
    ASSERT_TRUE(entryFrame);
    auto atEntry = ax->elementAtPosition(ax->systemWide(), float(entryFrame->midX()), float(entryFrame->midY()));
    ASSERT_TRUE(atEntry);
    EXPECT_EQ(*atEntry.value, *entry) << joined(trail(*atEntry.value));
}

TEST_F(AtspiAccessibilityTest, WhatCannotBeReachedAnswersAnError)
{
    // Making an element for a process that isn't there doesn't fail by itself; the error appears
    // when an attribute is read.
    auto gone = ax->application(999'999);
    auto role = ax->copyAttribute(gone, "AXRole");
    ASSERT_FALSE(role);
    EXPECT_EQ(*role.error, AXError::invalidUIElement);
    // Over the bare root window no application answers.
    ASSERT_FALSE(X11WindowList(*session.x11).windowAt({1279, 799}));
    // The check above makes sure no window covers this point, since otherwise the hit test could
    // rightly find something.
    auto nothing = ax->elementAtPosition(ax->systemWide(), 1279, 799);
    EXPECT_FALSE(nothing);
}

TEST_F(AtspiAccessibilityTest, KeystrokesPostedThroughXTestReachAFileChoosersLocationEntry)
{
    ScratchFolder folder("Chooser");
    LaunchedApp zenity({"zenity", "--file-selection", "--filename=" + folder.path() + "/"});
    auto window = session.waitForWindow(zenity.pid());
    ASSERT_TRUE(window);
    auto app = waitForApplication(zenity.pid());
    // Posted keys go to whatever has the focus, so the chooser must be in front before the first
    // one is sent.
    X11Workspace(*session.x11).activateWindow(*window);
    ASSERT_TRUE(session.waitUntil([&] {
        auto front = ax->copyAttribute(app, "AXFrontmost");
        return front && axBool(*front.value) == true;
    }));
    auto taps = X11EventTaps::open(session.runtime, session.logs);
    ASSERT_TRUE(taps);
    // Sends a press and then a release with the same flags. The modifier travels in the flags,
    // without a keystroke of its own.
    auto stroke = [&](std::uint16_t code, EventFlags flags) {
        for (bool isDown : {true, false}) {
            auto event = taps->keyboardEvent(EventSourceState::hidSystem, code, isDown);
            event.flags = flags;
            taps->post(EventTapLocation::hid, event);
        }
    };

    // Control-L opens the location entry and gives it the focus.
    stroke(*keyCodeNamed("l"), eventFlag::control);
    AXElement field;
    // Waits for a text field to hold the focus, because keys typed sooner would land elsewhere in
    // the chooser. The element found is kept for the checks below.
    ASSERT_TRUE(session.waitUntil([&] {
        auto focused = ax->copyAttribute(ax->systemWide(), "AXFocusedUIElement");
        if (!focused || !axElement(*focused.value))
            return false;
        field = *axElement(*focused.value);
        return text(field, "AXRole") == "AXTextField";
    }));

    // Mixes capitals, blanks, an apostrophe and brackets, so that keys with and without shift are
    // both covered.
    const std::string typed = folder.path() + "/Odd name's (1)";
    for (char c : typed) {
        // The cast keeps a byte above 127 from turning into a negative number where char is
        // signed.
        auto key = keyStrokeFor(static_cast<unsigned char>(c));
        ASSERT_TRUE(key) << c;
        stroke(key->keyCode, key->needsShift ? eventFlag::shift : 0);
    }
    std::string value;
    EXPECT_TRUE(session.waitUntil([&] {
        // Kept outside the lambda so that a failure can print the last text read. A prefix is
        // enough, since the entry may complete the name.
        value = text(field, "AXValue").value_or("");
        return value.rfind(typed, 0) == 0;
    })) << "the entry reads \""
        << value << "\"";

    // The entry's text can be replaced through accessibility too.
    EXPECT_EQ(ax->setAttribute(field, "AXValue", std::string("/")), AXError::success);
    // Success means the request was accepted; the new text is polled for, as it may show a little
    // later.
    EXPECT_TRUE(session.waitUntil([&] { return text(field, "AXValue").value_or("").rfind("/", 0) == 0; }));
}

} // namespace
} // namespace quarrow::test
