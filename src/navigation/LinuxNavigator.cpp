#include "navigation/LinuxNavigator.h"

#include "context/AXRead.h"
#include "context/LinuxDetector.h"
#include "platform/BuildSettings.h"
#include "platform/Events.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"
#include "values/FileURL.h"

namespace quarrow {
namespace {

Log navigateLog(const NavigationPorts& ports)
{
    return Log(ports.detector.logs, build::bundleIdentifier, "Navigate");
}

std::optional<std::string> text(const NavigationPorts& ports, const AXElement& element, const char* name)
{
    return AXRead::text(ports.detector.accessibility, element, name);
}

bool isSamePath(std::string_view a, std::string_view b)
{
    return FileURL::withoutTrailingSlash(a) == FileURL::withoutTrailingSlash(b);
}

/// Activates the window's application and waits until it has the active window.
bool bringToFront(const NavigationPorts& ports, const AXElement& window)
{
    auto& ax = ports.detector.accessibility;
    auto application = AXRead::element(ax, window, "AXParent");
    if (!application)
        return false;
    if (ax.performAction(window, "AXRaise") != AXError::success)
        return false;
    return Navigation::pollUntil(ports.clock, LinuxNavigator::focusLimit,
        [&] { return AXRead::boolean(ax, *application, "AXFrontmost") == true; });
}

/// Presses a key with the control key held, through the event poster.
void pressWithControl(const NavigationPorts& ports, std::string_view keyName)
{
    auto code = keyCodeNamed(keyName);
    if (!code)
        return;
    for (bool isDown : {true, false}) {
        auto event = ports.events.keyboardEvent(EventSourceState::hidSystem, *code, isDown);
        event.flags = eventFlag::control;
        ports.events.post(EventTapLocation::hid, event);
    }
}

/// The focused text field, once one of process `pid` has the focus.
std::optional<AXElement> waitForFocusedField(const NavigationPorts& ports, std::int32_t pid)
{
    auto& ax = ports.detector.accessibility;
    std::optional<AXElement> field;
    Navigation::pollUntil(ports.clock, LinuxNavigator::focusLimit, [&] {
        auto focused = AXRead::element(ax, ports.detector.systemWide.get(), "AXFocusedUIElement");
        if (!focused || text(ports, *focused, "AXRole") != "AXTextField")
            return false;
        auto owner = ax.pid(*focused);
        if (!owner || *owner.value != pid)
            return false;
        field = focused;
        return true;
    });
    return field;
}

/// Replaces the entry's text with `path` and activates it, as Return would; false, logged, when either fails.
bool enterPath(const NavigationPorts& ports, const AXElement& entry, const std::string& path, std::string_view kind)
{
    auto& ax = ports.detector.accessibility;
    const auto log = navigateLog(ports);
    // An application that answers late (one starting the backend of a place's location) may still take the text.
    if (auto error = ax.setAttribute(entry, "AXValue", path);
        error != AXError::success && error != AXError::cannotComplete) {
        log.error("%{public}s: the location entry took no text (%{public}d)", kind, axErrorCode(error));
        return false;
    }
    if (!Navigation::pollUntil(
            ports.clock, LinuxNavigator::focusLimit, [&] { return text(ports, entry, "AXValue") == path; })) {
        log.error("%{public}s: the location entry does not hold the path given", kind);
        return false;
    }
    if (auto error = ax.performAction(entry, "activate"); error != AXError::success) {
        log.error("%{public}s: the location entry could not be activated (%{public}d)", kind, axErrorCode(error));
        return false;
    }
    return true;
}

void goInThunar(const NavigationPorts& ports, const std::string& path, const ContextDetector::Result& target)
{
    const auto log = navigateLog(ports);
    auto bar = LinuxDetector::locationBar(ports.detector, *target.window);
    if (!bar) {
        // The window shows its path as buttons: Control-L turns the location bar into an entry.
        if (!bringToFront(ports, *target.window)) {
            log.error("Thunar: the window could not be brought to the front; not moved");
            return;
        }
        pressWithControl(ports, "l");
        bar = waitForFocusedField(ports, target.pid);
    }
    if (!bar) {
        log.error("Thunar: no location bar found; not moved");
        return;
    }
    if (!enterPath(ports, *bar, path, "Thunar"))
        return;
    const bool arrived = Navigation::pollUntil(ports.clock, LinuxNavigator::arrivalLimit, [&] {
        auto now = LinuxDetector::locationBar(ports.detector, *target.window);
        auto shown = now ? text(ports, *now, "AXValue") : std::nullopt;
        return shown && isSamePath(*shown, path);
    });
    if (arrived)
        log.info("Thunar: moved to the folder");
    else
        log.error("Thunar: the window did not arrive at the folder in time");
}

void goInFileChooser(const NavigationPorts& ports, const std::string& path, const ContextDetector::Result& target)
{
    const auto log = navigateLog(ports);
    if (!bringToFront(ports, *target.window)) {
        log.error("GTK file chooser: the dialog could not be brought to the front; not moved");
        return;
    }
    // Control-L shows the location entry and gives it the focus.
    pressWithControl(ports, "l");
    auto entry = waitForFocusedField(ports, target.pid);
    if (!entry) {
        log.error("GTK file chooser: the location entry did not take the focus; not moved");
        return;
    }
    if (!enterPath(ports, *entry, path + "/", "GTK file chooser"))
        return;
    // Once the chooser shows the folder it empties its location entry.
    const bool arrived = Navigation::pollUntil(ports.clock, LinuxNavigator::arrivalLimit, [&] {
        auto value = text(ports, *entry, "AXValue");
        return !value || !value->starts_with(path);
    });
    if (arrived)
        log.info("GTK file chooser: moved to the folder");
    else
        log.error("GTK file chooser: the dialog did not take the folder in time");
}

} // namespace

LinuxNavigator::LinuxNavigator(const ContextDetector::Ports& ports, EventTaps& events, Clock& clock, LinuxPlaces places)
    : ports{ports, events, clock}
    , places(places)
{
}

void LinuxNavigator::navigateToFolder(const std::string& url, const ContextDetector::Result& target)
{
    const auto log = navigateLog(ports);
    const auto kind = LinuxDetector::kindOf(target);
    if (!kind || !target.window) {
        log.notice(
            "No way to move a %{public}s here; left alone | %{public}s", description(target.context), target.details);
        return;
    }
    auto path = FileURL::path(url);
    if (!path) {
        log.error("Not a file URL; nothing moved | %{private}s", url);
        return;
    }
    switch (*kind) {
    case LinuxDetector::WindowKind::thunar:
        goInThunar(ports, *path, target);
        return;
    case LinuxDetector::WindowKind::gtkFileChooser:
        goInFileChooser(ports, *path, target);
        return;
    }
}

void LinuxNavigator::navigateToPlace(const Place& place, const ContextDetector::Result& target)
{
    // A place's location goes into Thunar's location bar as a folder's path does. A GTK chooser that takes local
    // files only (zenity's) keeps such a location in its entry and shows nothing: choosers are left alone.
    const auto log = navigateLog(ports);
    if (LinuxDetector::kindOf(target) != LinuxDetector::WindowKind::thunar || !target.window) {
        log.notice("Places cannot be shown in a %{public}s on this desktop; left alone | %{public}s",
            description(target.context), target.details);
        return;
    }
    if (auto location = places.reach(place, ports.clock, log))
        goInThunar(ports, *location, target);
}

} // namespace quarrow
