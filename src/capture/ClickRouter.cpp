/*
 * Builds the parts that answer mouse and key events and sends each event to one of them by its
 * type. Presses are sorted by what is open: a context menu comes first, then the panel, then the
 * click decision on its own. The parts share one accessibility queue, the panel session and the
 * icon picker, so the order in which they are built matters. The boolean from `handle` goes back
 * to the caller, true meaning that the event is swallowed.
 */
#include "capture/ClickRouter.h"

#include <string>
#include <utility>

#include "context/Detector.h"
#include "panel/IconPickerPanel.h"
#include "panel/SymbolCatalogue.h"
#include "platform/BuildSettings.h"
#include "platform/Platform.h"
#include "platform/Runtime.h"

namespace quarrow {

namespace {

/// The picker the dependencies name, else one made here on a catalogue of its own.
IconPickerPanel& pickerFor(const ClickRouter::Dependencies& dependencies, std::unique_ptr<SymbolCatalogue>& catalogue,
    std::unique_ptr<IconPickerPanel>& picker)
{
    if (dependencies.picker)
        return *dependencies.picker;
    // The catalogue is made first because the picker is built on it. Both are stored through the
    // caller's references and so live as long as the router's members do.
    catalogue = std::make_unique<SymbolCatalogue>(dependencies.ports.files);
    picker = std::make_unique<IconPickerPanel>(
        IconPickerPanel::Dependencies{*catalogue, &dependencies.ports.screens, &dependencies.ports.localizer});
    return *picker;
}

PanelSession::Ports sessionPorts(const ClickRouter::Ports& p)
{
    // The ports are matched by position, here and in the two functions below, so their order must
    // follow the fields of the struct being filled.
    return {p.runtime, p.defaults, p.notifications, p.localizer, p.logs, p.system, p.input, p.eventTaps};
}

EntryCommands::Ports commandPorts(const ClickRouter::Ports& p)
{
    return {p.runtime, p.defaults, p.localizer, p.logs, p.system, p.uuids, p.screens};
}

ClickDecision::Ports decisionPorts(const ClickRouter::Ports& p)
{
    return {p.runtime, p.defaults, p.logs, p.input, p.windowList, p.workspace, p.eventTaps};
}

} // namespace

ClickRouter::Ports ClickRouter::portsOf(const Platform& p)
{
    return {p.runtime, p.defaults, p.notifications, p.localizer, p.logs, p.system, p.uuids, p.eventTaps, p.input,
        p.screens, p.windowList, p.workspace, p.files};
}

// Members are built in the order the header declares them. `ownCatalogue` and `ownPicker` stand
// before `picker`, so they already exist, empty, when `pickerFor` fills them; moving them below it
// would break that. `clickDecision` is declared last and is therefore destroyed first, before the
// queue and the session it refers to.
ClickRouter::ClickRouter(Dependencies dependencies)
    : axQueue(dependencies.ports.runtime.makeQueue(
        std::string(build::bundleIdentifier) + ".ax", QueuePriority::userInitiated))
    , picker(pickerFor(dependencies, ownCatalogue, ownPicker))
    , panelSession({sessionPorts(dependencies.ports), dependencies.detector, dependencies.favorites, dependencies.panel,
          dependencies.navigator, dependencies.menus, picker, dependencies.shares, *axQueue,
          dependencies.placeUnavailableReason, dependencies.backKeyIsAltLeft})
    , entryCommands({commandPorts(dependencies.ports), dependencies.detector.folderInfo(), dependencies.favorites,
          dependencies.panel, panelSession, picker})
    , clickDecision({decisionPorts(dependencies.ports), dependencies.detector, *axQueue, panelSession})
{
}

// Defined here because the header merely forward-declares the types its unique pointers own, and
// destroying them needs the full definitions included above.
ClickRouter::~ClickRouter() = default;

void ClickRouter::setWatchKeys(std::function<void(bool)> watch)
{
    panelSession.setWatchKeys(std::move(watch));
}

bool ClickRouter::handle(EventType type, InputEvent& event)
{
    switch (type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown: {
        const bool isLeft = type == EventType::leftMouseDown;
        // Counted before the menu and panel checks, so that a press they take still counts towards
        // a double-click. Right presses have no count of their own and go in as 1.
        const int count = isLeft ? clickDecision.clickCount(event) : 1;
        // While a context menu shows, a press on the program's own windows reaches them; any other is held until the
        // menu and the panel have closed.
        if (panelSession.isMenuOpen())
            return !clickDecision.isOverOwnWindow(event.location) && panelSession.deferPress(type, event);
        if (panelSession.isShowing())
            clickDecision.pressWithPanel(type, event, count);
        else if (isLeft)
            clickDecision.leftPress(event, count);
        // Left and right presses pass from here even when they open or close the panel; just the
        // menu branch above can hold one back.
        return false;
    }
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
        // The session is asked first, so the release of a press it deferred is held back too and
        // does not reach the application alone.
        if (panelSession.deferRelease(type, event))
            return true;
        if (panelSession.isShowing())
            clickDecision.releaseWithPanel(event);
        return false;
    case EventType::keyDown:
        return panelSession.keyDown(event);
    case EventType::otherMouseDown:
        return clickDecision.middlePress(event);
    case EventType::otherMouseUp:
        return clickDecision.middleRelease(event);
    case EventType::otherMouseDragged:
        return clickDecision.middleDrag(event);
    default:
        return false;
    }
}

} // namespace quarrow
