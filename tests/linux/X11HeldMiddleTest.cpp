#include "host/linux/X11HeldMiddle.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quarrow {
namespace {

InputEvent middle(EventType type, std::int64_t marker)
{
    InputEvent event;
    event.type = type;
    event.buttonNumber = mouseButton::middle;
    event.sourceUserData = marker;
    return event;
}

std::string nameOf(const InputEvent& event)
{
    const std::string type = event.type == EventType::otherMouseDown ? "down"
        : event.type == EventType::otherMouseUp                      ? "up"
                                                                     : "drag";
    return event.sourceUserData == ownEventMarker ? type + " posted" : type;
}

/** What the server takes decides each case: it drops a press of a button that is down and a release of one that is
    up, so a press posted while the held press is down waits, and every press that reached the application gets one
    release. */
TEST(X11HeldMiddleTest, WhatIsPostedAroundAHeldPressReachesTheApplicationWithOneReleaseEach)
{
    struct Case {
        const char* name;
        bool isPressSwallowed;
        /// What happens before the release is decided: P, D, U post a middle press, drag, release; R is the held
        /// press's release reaching the taps.
        const char* steps;
        bool isReleaseSwallowed;
        std::vector<std::string> sentAtOnce;
        std::vector<std::string> sentOnDecision;
    };
    const Case cases[] = {
        {"a passed press holds nothing back", false, "PR", false, {"down posted"}, {}},
        {"nothing posted: a passed release goes nowhere", true, "R", false, {}, {}},
        {"a press posted while the button is down waits, then gets the release", true, "PDR", false, {},
            {"down posted", "drag posted", "up"}},
        {"a press and its release posted while the button is down wait, alone", true, "PUR", false, {},
            {"down posted", "up posted"}},
        {"what waited goes nowhere when the release is swallowed", true, "PR", true, {}, {}},
        {"a press posted once the button is up is let go by the release passed", true, "RP", false, {"down posted"},
            {"up"}},
        {"and by the release swallowed", true, "RP", true, {"down posted"}, {"up"}},
        {"a press posted with its own release needs none", true, "RPU", false, {"down posted", "up posted"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        X11HeldMiddle held;
        held.answered(c.isPressSwallowed);
        std::vector<std::string> sentAtOnce;
        for (const char* step = c.steps; *step; ++step) {
            if (*step == 'R') {
                held.released();
                continue;
            }
            const auto type = *step == 'P' ? EventType::otherMouseDown
                : *step == 'D'             ? EventType::otherMouseDragged
                                           : EventType::otherMouseUp;
            const auto event = middle(type, ownEventMarker);
            if (!held.keepsBack(event))
                sentAtOnce.push_back(nameOf(event));
        }
        std::vector<std::string> sentOnDecision;
        for (const auto& event : held.releaseDecided(middle(EventType::otherMouseUp, 0), c.isReleaseSwallowed))
            sentOnDecision.push_back(nameOf(event));
        EXPECT_EQ(sentAtOnce, c.sentAtOnce);
        EXPECT_EQ(sentOnDecision, c.sentOnDecision);
        EXPECT_FALSE(held.isHolding());
    }
}

} // namespace
} // namespace quarrow
