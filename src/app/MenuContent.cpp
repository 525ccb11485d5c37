/*
 * Assembles the icon's menu in a single top-to-bottom pass over a state snapshot, keeping nothing
 * between calls. Readiness picks the first item and decides whether the middle group exists;
 * quitting and the About item are there in either case.
 */
#include "app/MenuContent.h"

#include "platform/Localization.h"

namespace quarrow::MenuContent {

Menu build(const State& state, const Actions& actions, const Localizer& localizer)
{
    auto item = [&](const char* title, const std::function<void()>& action) {
        return MenuItem::command(localizer.text(title), action);
    };
    Menu menu;
    auto& items = menu.items;
    if (!state.setupReady) {
        items.push_back(item("Finish Setup…", actions.finishSetup));
    } else {
        auto drag = item("Drag to Rearrange", actions.toggleDragToRearrange);
        drag.isChecked = state.dragToRearrange;
        items.push_back(std::move(drag));
    }
    items.push_back(MenuItem::separator());
    if (state.setupReady) {
        auto settings = item("Settings…", actions.showSettings);
        settings.keyEquivalent = ",";
        items.push_back(std::move(settings));
        items.push_back(item("Quick Tour…", actions.showTour));
        auto feedback = item("Send Feedback…", actions.sendFeedback);
        feedback.toolTip = localizer.text("Opens an email to ") + state.feedbackAddress;
        items.push_back(std::move(feedback));
        // This separator closes the settings group, and the updates block brings its own, so no
        // two separators ever meet. A ready program gets 11 entries with updates and 9 without; an
        // unready one gets 5.
        items.push_back(MenuItem::separator());
        if (state.hasUpdates) {
            auto updates = item("Check for Updates…", actions.checkForUpdates);
            // A check that cannot be made now greys the item out instead of removing it.
            updates.isEnabled = state.canCheckForUpdates;
            items.push_back(std::move(updates));
            items.push_back(MenuItem::separator());
        }
    }
    auto quit = item("Quit", actions.quit);
    quit.keyEquivalent = "q";
    items.push_back(std::move(quit));
    items.push_back(MenuItem::separator());
    items.push_back(item("About Quarrow", actions.about));
    return menu;
}

} // namespace quarrow::MenuContent
