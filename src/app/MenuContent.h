#pragma once

#include <functional>
#include <string>

#include "platform/Menus.h"

namespace quarrow {
class Localizer;
}

/** The menu of the program's menu-bar icon, built afresh from the state it shows whenever it opens. */
namespace quarrow::MenuContent {

/// What the menu shows.
struct State {
    /// Both grants are there.
    bool setupReady = false;
    /// The stored setting "dragToRearrange".
    bool dragToRearrange = true;
    /// The update service accepts a check now.
    bool canCheckForUpdates = false;
    /// Where feedback goes; the "Send Feedback…" tool tip names it.
    std::string feedbackAddress;
    /// The program updates itself: "Check for Updates…" shows (where it does not, the package manager updates it).
    bool hasUpdates = true;
};

/// What the items do.
struct Actions {
    std::function<void()> finishSetup;
    std::function<void()> toggleDragToRearrange;
    std::function<void()> showSettings;
    std::function<void()> showTour;
    std::function<void()> sendFeedback;
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
    std::function<void()> about;
};

/** The items top to bottom. Setup incomplete: "Finish Setup…", separator, "Quit", separator, "About Quarrow". Setup
    complete: "Drag to Rearrange" (checked while on), separator, "Settings…" (Command-comma), "Quick Tour…", "Send
    Feedback…" (its tool tip "Opens an email to " and the address), separator, "Check for Updates…" (disabled while no
    check can be made; neither it nor its separator where the program has no updates), separator, "Quit" (Command-Q),
   separator, "About Quarrow". Titles are translated. */
Menu build(const State& state, const Actions& actions, const Localizer& localizer);

} // namespace quarrow::MenuContent
