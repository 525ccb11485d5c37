/*
 * Hands each navigation to the Finder, dialog or Maya routine that fits the context the click was
 * detected in. The context alone picks the branch; the target's process and window are passed
 * along as they were detected, and the window may be absent. Between calls nothing is kept but the
 * ports.
 */
#include "mac/MacNavigator.h"

#include "mac/DialogNavigation.h"
#include "mac/FinderNavigation.h"
#include "mac/MacDetector.h"
#include "mac/MayaNavigation.h"

namespace quarrow {

MacNavigator::MacNavigator(const Detection::Ports& ports, EventTaps& events, Clock& clock)
    : ports{ports, events, clock}
{
}

void MacNavigator::navigateToFolder(const std::string& url, const Detection::Result& target)
{
    switch (target.context) {
    case ClickContext::fileManagerWindow:
        // `setFinderTarget` is given no window, so the clicked one has to come to the front before
        // it runs.
        if (target.window)
            MacDetector::raiseWindow(ports.detector, *target.window);
        FinderNavigation::setFinderTarget(ports, url);
        return;
    case ClickContext::fileDialog:
        DialogNavigation::goToFolderInDialog(ports, url, target.pid, target.window);
        return;
    case ClickContext::appFileDialog:
        MayaNavigation::mayaGoTo(ports, url, target.pid, target.window);
        return;
    case ClickContext::desktop:
        FinderNavigation::openNewFinderWindow(ports, url);
        return;
    case ClickContext::other:
        return;
    }
}

void MacNavigator::navigateToPlace(const Place& place, const Detection::Result& target)
{
    switch (target.context) {
    case ClickContext::fileManagerWindow:
        DialogNavigation::goToPlace(ports, place, target.pid, target.window, true);
        return;
    case ClickContext::fileDialog:
        DialogNavigation::goToPlace(ports, place, target.pid, target.window, false);
        return;
    case ClickContext::desktop:
        FinderNavigation::openNewFinderWindowAt(ports, place);
        return;
    // Maya dialogs take folders but not places, so here they are left untouched.
    case ClickContext::appFileDialog:
    case ClickContext::other:
        return;
    }
}

} // namespace quarrow
