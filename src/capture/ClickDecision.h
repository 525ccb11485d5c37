#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "context/Detection.h"
#include "platform/Events.h"
#include "platform/Lifetime.h"
#include "platform/Log.h"

namespace quarrow {

class DefaultsSystem;
class Detector;
class EventTaps;
class InputState;
class LogHub;
class PanelSession;
class Queue;
class Runtime;
class UserDefaults;
class WindowList;
class Workspace;

/** Decides, without blocking, whether a click opens the favorites panel, and hands the panel session what it
    decided.

    Three gestures open the panel: a middle-click where the context allows it, a double-click on empty space of a
    file window or the desktop, and a single click there with the chosen modifier held. A middle-click is held back
    until its context is known (at most `middleClickBudget`) and replayed, marked as the program's own, when it does
    not count. Left clicks always reach their application; an empty-space click is examined in two stages (what lies
    under the point, on the accessibility queue; then whether the program is busy, on the main queue) and a panel it
    opened closes again when the click turns into a drag.

    Main queue only. Detection runs on the accessibility queue it is given; work it schedules on the main queue does
    nothing once the decision is gone. */
class ClickDecision final {
public:
    /// The ports the decision uses.
    struct Ports {
        Runtime& runtime;
        DefaultsSystem& defaults;
        LogHub& logs;
        /// The buttons, the pointer and the double-click interval.
        InputState& input;
        /// The windows on screen, for the program's own and the screenshot tool's.
        WindowList& windowList;
        /// This process, whose windows are the program's own.
        Workspace& workspace;
        /// Where held-back middle-clicks are replayed.
        EventTaps& eventTaps;
    };

    /// What the decision runs on. Everything referred to must outlive the decision.
    struct Dependencies {
        Ports ports;
        /// What reads a click's window and the folder it shows.
        Detector& detector;
        /// The serial queue of every accessibility call.
        Queue& accessibilityQueue;
        /// Where the panel opens and closes.
        PanelSession& session;
    };

    /// How long a middle-click may wait for its decision before it is replayed.
    static constexpr Duration middleClickBudget = seconds(0.5);
    /// The wait for the release after an empty-space click: this many looks, this far apart.
    static constexpr int releasePolls = 100;
    static constexpr Duration releasePollInterval = seconds(0.02);
    /// How far the pointer may be from the click when the button comes up, for it not to be a drag.
    static constexpr double releaseSlop = 4.0;
    /// How far apart two presses may be for the own check to count them as a double-click.
    static constexpr double doubleClickSlop = 5.0;
    /// Roles of the element under the pointer that count as empty space in a window.
    static constexpr std::array<std::string_view, 5> emptySpaceRoles{
        "AXOutline", "AXList", "AXTable", "AXBrowser", "AXScrollArea"};

    explicit ClickDecision(Dependencies dependencies);
    ClickDecision(const ClickDecision&) = delete;
    ClickDecision& operator=(const ClickDecision&) = delete;

    // Left and right presses and releases; they always pass.

    /** Counts a left press towards a double-click: the platform's click state, or 2 when the own check finds a
        second press within the double-click interval and `doubleClickSlop` of the first that the platform called
        single. Every left press must be counted, once, whatever it then does. */
    int clickCount(const InputEvent& event);
    /// A left press while nothing is open: a double-click, or a click with the chosen modifier, may open the panel.
    void leftPress(const InputEvent& event, int count);
    /** A left or right press while the panel shows. On the program's own windows it reaches them without modifier
        flags; elsewhere it closes the panel (soon for a left press when double-clicks are on), and a double-click
        while the panel is closing soon reopens it over empty space. The screenshot tool keeps the panel open. */
    void pressWithPanel(EventType type, InputEvent& event, int count);
    /// A release while the panel shows: on the program's own windows it loses its modifier flags.
    void releaseWithPanel(InputEvent& event);

    // Middle-button events; true swallows the event.

    /// Holds the press and starts its decision; a press while one is open joins it. Passes when middle-clicks are off.
    bool middlePress(const InputEvent& event);
    /// Held while deciding; swallowed when the press it ends opened the panel.
    bool middleRelease(const InputEvent& event);
    /// Held while deciding; swallowed while a press that opened the panel is down.
    bool middleDrag(const InputEvent& event);

    /// Whether the frontmost window of the highest layer at the point is one of the program's own.
    bool isOverOwnWindow(Point point) const;
    /// Whether the system's screenshot tool has a window on screen; false when the window list cannot be read.
    bool isScreenshotToolActive() const;
    /// A middle-click's events are held while its decision is open.
    bool isDeciding() const { return !pendingEvents.empty(); }

private:
    struct LeftPress {
        MonotonicTime time;
        Point location;
    };

    void decideMiddleClick(Detection::Result result, std::int64_t id);
    void middleClickTimedOut(std::int64_t id);
    void emptySpaceClick(bool reopening, Point point);
    void emptySpaceClickArrived(Detection::Result result, bool reopening, MonotonicTime start, Point point);
    /// Answers, through `done` on the main queue, whether the left button came up near `point` in time.
    void waitForRelease(Point point, std::function<void(bool)> done);
    void pollRelease(Point point, int looks, std::function<void(bool)> done);
    /// Clears the modifier flags of a click on the program's own windows; true when it is on one.
    bool passToOwnWindow(InputEvent& event) const;
    UserDefaults& defaults() const;

    Ports ports;
    Detector& detector;
    Queue& axQueue;
    PanelSession& session;

    Log log;
    std::vector<InputEvent> pendingEvents;
    std::int64_t decisionID = 0;
    int upsToSwallow = 0;
    std::optional<LeftPress> lastLeftPress;
    /// What scheduled work reaches the decision through; ends first.
    Lifetime lifetime;
};

} // namespace quarrow
