#include "linux/LinuxNavigator.h"

#include "context/AXRead.h"
#include "linux/LinuxDetector.h"
#include "platform/BuildSettings.h"
#include "platform/Events.h"
#include "platform/FileManagerService.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"
#include "platform/Utf8.h"
#include "platform/WindowActions.h"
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

/// Presses and releases Return, through the event poster.
void pressReturn(const NavigationPorts& ports)
{
    for (bool isDown : {true, false})
        ports.events.post(
            EventTapLocation::hid, ports.events.keyboardEvent(EventSourceState::hidSystem, keyCode::returnKey, isDown));
}

/// The focused text field, once one of process `pid` has the focus.
std::optional<AXElement> waitForFocusedField(const NavigationPorts& ports, std::int32_t pid)
{
    auto& ax = ports.detector.accessibility;
    std::optional<AXElement> field;
    Navigation::pollUntil(ports.clock, LinuxNavigator::focusLimit, [&] {
        auto focused = AXRead::element(ax, ports.detector.systemWide.get(), "AXFocusedUIElement");
        // GTK 4 marks no text as single-line: its entries read as text areas.
        const auto role = focused ? text(ports, *focused, "AXRole") : std::nullopt;
        if (role != "AXTextField" && role != "AXTextArea")
            return false;
        auto owner = ax.pid(*focused);
        if (!owner || *owner.value != pid)
            return false;
        field = focused;
        return true;
    });
    return field;
}

/// How a field's text is acted on once it holds the path.
enum class Accept { byActivating, byReturn };

/** Replaces the entry's text with `path` and activates it (its "activate" action, or Return while it has the focus);
    false, logged, when either fails. */
bool enterPath(const NavigationPorts& ports, const AXElement& entry, const std::string& path, std::string_view kind,
    Accept accept = Accept::byActivating)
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
    if (accept == Accept::byReturn) {
        pressReturn(ports);
        return true;
    }
    if (auto error = ax.performAction(entry, "activate"); error != AXError::success) {
        log.error("%{public}s: the location entry could not be activated (%{public}d)", kind, axErrorCode(error));
        return false;
    }
    return true;
}

/** Whether the path can be typed into a field over the accessibility bus, which carries UTF-8 text only; a path in
    another encoding is refused with a log line naming its folder's URL, before anything in the window changes. */
bool canBeTyped(const NavigationPorts& ports, const std::string& path, std::string_view kind)
{
    if (isValidUtf8(path))
        return true;
    navigateLog(ports).error("%{public}s: the folder's path is not UTF-8 and cannot be typed into the window; not "
                             "moved | %{private}s",
        kind, FileURL::fromPath(FileURL::withoutTrailingSlash(path), true));
    return false;
}

/// The last name of a path ("/home/alex/Music" → "Music").
std::string lastName(std::string_view path)
{
    path = FileURL::withoutTrailingSlash(path);
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

/** Whether the window shows the folder at `path` by what it reports: its location bar, else its title. `titleBefore`
    is the window's title before it was asked to move. */
bool showsFolder(const NavigationPorts& ports, LinuxDetector::WindowKind kind, const std::string& path,
    const Detection::Result& target, const std::optional<std::string>& titleBefore)
{
    auto bar = LinuxDetector::locationBar(ports.detector, *target.window);
    auto shown = bar ? text(ports, *bar, "AXValue") : std::nullopt;
    auto shownPath = shown ? LinuxDetector::pathShown(*shown) : std::nullopt;
    // A place's location is compared as it is written.
    const bool showsPath = (shown && isSamePath(*shown, path)) || (shownPath && isSamePath(*shownPath, path));
    const auto title = text(ports, *target.window, "AXTitle");
    const bool isTitled = title == lastName(path);
    switch (kind) {
    case LinuxDetector::WindowKind::thunar:
        return showsPath;
    case LinuxDetector::WindowKind::nautilus:
    case LinuxDetector::WindowKind::caja:
        // Nautilus's and Caja's entries hold what was typed into them as soon as it is typed: a new title (the
        // folder's name, or "Home" for the home folder) is what tells that the window took the folder.
        return showsPath && (isTitled || title != titleBefore);
    case LinuxDetector::WindowKind::pcmanfmQt:
        // PCManFM-Qt's entry holds the path as soon as it is typed, and turns back into buttons once the window took
        // it: the window's title, the folder's name, tells.
        return isTitled && (!bar || showsPath);
    default:
        // A location bar that stays an entry comes to show the path; one that turns back into buttons leaves the
        // folder's name as the window's title.
        return showsPath || (!bar && isTitled);
    }
}

/** Asks a Nautilus window, through its own `open-location` action, to show the folder; false when the window offers
    no such action or it was not carried out. The action belongs to the window clicked (the bus object the window
    names), so that window moves: no other, and no new one. */
bool askNautilusWindow(
    const NavigationPorts& ports, WindowActions* actions, const std::string& path, const Detection::Result& target)
{
    const auto log = navigateLog(ports);
    if (!actions || !target.windowNumber) {
        log.info("Nautilus: the window cannot be asked on the bus; the location bar is used");
        return false;
    }
    // The folder goes as a URI, every byte of its name percent-encoded.
    const auto uri = FileURL::fromPath(FileURL::withoutTrailingSlash(path), true);
    switch (actions->activate(*target.windowNumber, "open-location", uri)) {
    case WindowActions::Outcome::activated:
        log.info("Nautilus: asked the window through its open-location action");
        return true;
    case WindowActions::Outcome::notOffered:
        log.info("Nautilus: the window offers no open-location action; the location bar is used");
        return false;
    case WindowActions::Outcome::failed:
        log.error("Nautilus: the window's open-location action failed; the location bar is used");
        return false;
    }
    return false;
}

/// How often PCManFM-Qt's entry is opened anew when the bus does not show it.
constexpr int entryReopenings = 3;

/** PCManFM-Qt's location entry, opened anew when Control-L showed one the accessibility bus does not show: Qt 5 may
    leave a widget made where a deleted one was without an accessible of its own. Return closes such an entry (it
    holds the folder shown, which the window keeps) and Control-L, right after it, makes a new one while the old one
    still takes its place in memory. */
std::optional<AXElement> reopenUnseenEntry(const NavigationPorts& ports, const Detection::Result& target)
{
    for (int attempt = 0; attempt < entryReopenings; ++attempt) {
        if (!LinuxDetector::pathButtonsGaveWay(ports.detector, *target.window))
            return std::nullopt;
        navigateLog(ports).info("PCManFM-Qt: its location entry is not on the bus; it is opened anew");
        pressReturn(ports);
        pressWithControl(ports, "l");
        if (auto field = waitForFocusedField(ports, target.pid))
            return field;
    }
    return std::nullopt;
}

void goInFileManager(const NavigationPorts& ports, WindowActions* actions, LinuxDetector::WindowKind kind,
    const std::string& path, const Detection::Result& target)
{
    const auto log = navigateLog(ports);
    const auto name = LinuxDetector::nameOf(kind);
    const bool isNautilus = kind == LinuxDetector::WindowKind::nautilus;
    // Nautilus keeps its entry, hidden, behind the path bar's buttons, and PCManFM-Qt's entry has no "activate"
    // action: theirs is shown and focused with Control-L and acted on with Return, as a person would.
    const bool takesReturn = isNautilus || kind == LinuxDetector::WindowKind::pcmanfmQt;
    const auto titleBefore = text(ports, *target.window, "AXTitle");
    if (!isNautilus || !askNautilusWindow(ports, actions, path, target)) {
        if (!canBeTyped(ports, path, name))
            return;
        auto bar = takesReturn ? std::nullopt : LinuxDetector::locationBar(ports.detector, *target.window);
        if (!bar) {
            // The window shows its path as buttons: Control-L turns the location bar into an entry.
            if (!bringToFront(ports, *target.window)) {
                log.error("%{public}s: the window could not be brought to the front; not moved", name);
                return;
            }
            pressWithControl(ports, "l");
            bar = waitForFocusedField(ports, target.pid);
            if (!bar && kind == LinuxDetector::WindowKind::pcmanfmQt)
                bar = reopenUnseenEntry(ports, target);
        }
        if (!bar) {
            log.error("%{public}s: no location bar found; not moved", name);
            return;
        }
        // GTK 4's entries act on Return, not on their "activate" action.
        if (!enterPath(ports, *bar, path, name, takesReturn ? Accept::byReturn : Accept::byActivating))
            return;
    }
    const bool arrived = Navigation::pollUntil(
        ports.clock, LinuxNavigator::arrivalLimit, [&] { return showsFolder(ports, kind, path, target, titleBefore); });
    if (arrived)
        log.info("%{public}s: moved to the folder", name);
    else
        log.error("%{public}s: the window did not arrive at the folder in time", name);
}

/// Elements read at most while looking for a chooser's path-bar button.
constexpr int pathBarBudget = 3000;

/// How long a chooser is given to act on Return before it is pressed again.
constexpr Duration returnInterval = seconds(1);

/// Puts `earlier` back as the field's text; false, logged, when the field does not come to hold it.
bool putBack(const NavigationPorts& ports, const AXElement& field, const std::string& earlier, std::string_view kind)
{
    auto& ax = ports.detector.accessibility;
    if (ax.setAttribute(field, "AXValue", earlier) == AXError::success
        && Navigation::pollUntil(
            ports.clock, LinuxNavigator::focusLimit, [&] { return text(ports, field, "AXValue") == earlier; }))
        return true;
    navigateLog(ports).error("%{public}s: the text the field held before could not be put back", kind);
    return false;
}

/** Waits until the window's default button, when it has one, takes a press; false when it stays off. A GTK chooser
    turns its Save button off while the Name field is empty and on again only a moment after the field is filled
    again: a Save pressed in between does nothing. */
bool defaultButtonAnswers(const NavigationPorts& ports, const AXElement& window)
{
    auto& ax = ports.detector.accessibility;
    return Navigation::pollUntil(ports.clock, LinuxNavigator::focusLimit, [&] {
        auto button = AXRead::element(ax, window, "AXDefaultButton");
        return !button || AXRead::boolean(ax, *button, "AXEnabled") != false;
    });
}

/** Whether a chooser's path bar has a button named after the folder at `path` (rows of its file list are not
    buttons): what shows that a chooser moved when its location entry does not answer. */
bool pathBarShows(const NavigationPorts& ports, const AXElement& window, const std::string& path)
{
    const auto name = lastName(path);
    return LinuxDetector::findBelow(
        ports.detector, window,
        [&](const AXElement& element) {
            if (text(ports, element, "AXTitle") != name)
                return false;
            if (text(ports, element, "AXRole") == "AXButton")
                return true;
            // GTK 4 names the label inside the button.
            auto parent = AXRead::element(ports.detector.accessibility, element, "AXParent");
            return parent && text(ports, *parent, "AXRole") == "AXButton";
        },
        pathBarBudget)
        .has_value();
}

/** A GTK file chooser goes to a folder whose path is its location entry's text when Return is pressed in the entry.
    The entry's text is read first. In a Save chooser that entry is the Name field: it stays, and once the chooser
    shows the folder it is empty and the name read before goes back into it, so the user's name is never lost. An
    Open chooser removes the entry as it moves, and its text with it. An entry that cannot be read tells nothing:
    then only the chooser's path bar, with a button named after the folder, tells the arrival. */
void goInFileChooser(const NavigationPorts& ports, LinuxDetector::WindowKind kind, const std::string& path,
    const Detection::Result& target)
{
    const auto log = navigateLog(ports);
    const auto name = LinuxDetector::nameOf(kind);
    if (!canBeTyped(ports, path, name))
        return;
    if (!bringToFront(ports, *target.window)) {
        log.error("%{public}s: the dialog could not be brought to the front; not moved", name);
        return;
    }
    // Control-L shows the location entry and gives it the focus.
    pressWithControl(ports, "l");
    auto entry = waitForFocusedField(ports, target.pid);
    if (!entry) {
        log.error("%{public}s: the location entry did not take the focus; not moved", name);
        return;
    }
    const auto earlier = text(ports, *entry, "AXValue");
    if (!earlier) {
        log.error("%{public}s: the location entry could not be read; not moved", name);
        return;
    }
    // The entry takes its "activate" action without a GTK 4 chooser, or a GTK 3 Save chooser, acting on it; Return,
    // with the entry focused, works in every chooser.
    if (!enterPath(ports, *entry, path + "/", name, Accept::byReturn)) {
        if (!earlier->empty())
            putBack(ports, *entry, *earlier, name);
        return;
    }
    // A chooser still reading the folder it completes the entry's text from lets Return pass: while the entry holds
    // the path as it was given, Return goes again every second.
    auto again = ports.clock.now() + returnInterval;
    bool isAnswering = true;
    const bool arrived = Navigation::pollUntil(ports.clock, LinuxNavigator::arrivalLimit, [&] {
        const auto value = text(ports, *entry, "AXValue");
        isAnswering = value.has_value();
        if (!value)
            return pathBarShows(ports, *target.window, path);
        if (value == path + "/" && ports.clock.now() >= again) {
            pressReturn(ports);
            again = ports.clock.now() + returnInterval;
        }
        return !value->starts_with(path);
    });
    if (!earlier->empty() && isAnswering && putBack(ports, *entry, *earlier, name)
        && !defaultButtonAnswers(ports, *target.window))
        log.error("%{public}s: the dialog's default button stays off after the name was put back", name);
    if (arrived)
        log.info("%{public}s: moved to the folder", name);
    else
        log.error("%{public}s: the dialog did not take the folder in time", name);
}

/** Dolphin's window and KDE's file dialog go to a folder whose path is their location bar's entry's text when Return
    is pressed in it. The entry is shown by Control-L (where it is hidden behind the breadcrumb); Qt leaves other
    elements of the window marked focused (the tab of the folder shown), so the entry is found as the bar's own. The
    arrival is the bar naming the folder (Dolphin's goes back to its breadcrumb, the dialog's stays an entry). The
    dialog's Name field is not touched; its text is read before and put back should the move change it. */
void goInKdeLocationBar(const NavigationPorts& ports, LinuxDetector::WindowKind kind, const std::string& path,
    const Detection::Result& target)
{
    const auto log = navigateLog(ports);
    auto& ax = ports.detector.accessibility;
    const auto name = LinuxDetector::nameOf(kind);
    if (!canBeTyped(ports, path, name))
        return;
    // The entry is one line: it drops a line break, and would take another folder's path.
    if (path.find('\n') != std::string::npos) {
        log.error("%{public}s: a path with a line break cannot go through its location bar; not moved", name);
        return;
    }
    auto bar = LinuxDetector::urlNavigator(ports.detector, *target.window);
    if (!bar) {
        log.error("%{public}s: no location bar found; not moved", name);
        return;
    }
    const auto nameField = LinuxDetector::kdeNameField(ports.detector, *target.window);
    const auto earlier = nameField ? text(ports, *nameField, "AXValue") : std::nullopt;
    if (!bringToFront(ports, *target.window)) {
        log.error("%{public}s: the window could not be brought to the front; not moved", name);
        return;
    }
    if (!bar->isEditing) {
        pressWithControl(ports, "l");
        Navigation::pollUntil(ports.clock, LinuxNavigator::focusLimit, [&] {
            bar = LinuxDetector::urlNavigator(ports.detector, *target.window);
            return bar && bar->isEditing;
        });
    } else {
        ax.setAttribute(bar->entry, "AXFocused", true);
    }
    if (!bar || !bar->isEditing || !Navigation::pollUntil(ports.clock, LinuxNavigator::focusLimit, [&] {
            return AXRead::boolean(ax, bar->entry, "AXFocused") == true;
        })) {
        log.error("%{public}s: the location bar's entry did not take the focus; not moved", name);
        return;
    }
    if (!enterPath(ports, bar->entry, path, name, Accept::byReturn))
        return;
    const bool arrived = Navigation::pollUntil(ports.clock, LinuxNavigator::arrivalLimit, [&] {
        auto now = LinuxDetector::urlNavigator(ports.detector, *target.window);
        // Dolphin's bar turns back into its breadcrumb once the window took the folder.
        if (!now || (kind == LinuxDetector::WindowKind::dolphin && now->isEditing))
            return false;
        if (auto shown = LinuxDetector::urlNavigatorPath(ports.detector, *now))
            return isSamePath(*shown, path);
        // A breadcrumb from another place than the root folder: the window's title is the folder's name.
        return text(ports, *target.window, "AXTitle") == lastName(path);
    });
    if (nameField && earlier && text(ports, *nameField, "AXValue") != earlier)
        putBack(ports, *nameField, *earlier, name);
    if (arrived)
        log.info("%{public}s: moved to the folder", name);
    else
        log.error("%{public}s: the window did not arrive at the folder in time", name);
}

/** A Qt file dialog goes to a folder whose path is its "File name:" field's text when that text is accepted with
    Return; the field's earlier text is put back once "Look in:" shows the folder. */
void goInQtDialog(const NavigationPorts& ports, const std::string& path, const Detection::Result& target)
{
    const auto log = navigateLog(ports);
    auto& ax = ports.detector.accessibility;
    if (!canBeTyped(ports, path, "Qt file dialog"))
        return;
    // The field reads a double quote as the start of a quoted file name, and has no escape for one.
    if (path.find('"') != std::string::npos) {
        log.error("Qt file dialog: a path with a double quote cannot go through its File name field; not moved");
        return;
    }
    auto fields = LinuxDetector::qtDialogFields(ports.detector, *target.window);
    if (!fields) {
        log.error("Qt file dialog: no \"Look in:\" or \"File name:\" field found; not moved");
        return;
    }
    const auto earlier = text(ports, fields->fileName, "AXValue").value_or("");
    if (!bringToFront(ports, *target.window)) {
        log.error("Qt file dialog: the dialog could not be brought to the front; not moved");
        return;
    }
    ax.setAttribute(fields->fileName, "AXFocused", true);
    if (!Navigation::pollUntil(ports.clock, LinuxNavigator::focusLimit,
            [&] { return AXRead::boolean(ax, fields->fileName, "AXFocused") == true; })) {
        log.error("Qt file dialog: the File name field did not take the focus; not moved");
        return;
    }
    if (auto error = ax.setAttribute(fields->fileName, "AXValue", path); error != AXError::success) {
        log.error("Qt file dialog: the File name field took no text (%{public}d)", axErrorCode(error));
        return;
    }
    if (!Navigation::pollUntil(ports.clock, LinuxNavigator::focusLimit,
            [&] { return text(ports, fields->fileName, "AXValue") == path; })) {
        log.error("Qt file dialog: the File name field does not hold the path given; not moved");
        ax.setAttribute(fields->fileName, "AXValue", earlier);
        return;
    }
    pressReturn(ports);
    const bool arrived = Navigation::pollUntil(ports.clock, LinuxNavigator::arrivalLimit, [&] {
        auto shown = LinuxDetector::qtLookInPath(ports.detector, *fields);
        return shown && isSamePath(*shown, path);
    });
    ax.setAttribute(fields->fileName, "AXValue", earlier);
    if (arrived)
        log.info("Qt file dialog: moved to the folder");
    else
        log.error("Qt file dialog: the dialog did not arrive at the folder in time");
}

void openOnDesktop(const NavigationPorts& ports, FileManagerService* fileManager, const std::string& path)
{
    const auto log = navigateLog(ports);
    if (!fileManager) {
        log.error("Desktop: no file manager service to open the folder with; nothing opened");
        return;
    }
    // The folder goes again through the URL encoder, so every byte of its name arrives as itself.
    if (fileManager->showFolders({FileURL::fromPath(FileURL::withoutTrailingSlash(path), true)}))
        log.info("Desktop: asked the file manager to open the folder");
    else
        log.error("Desktop: the file manager did not open the folder");
}

} // namespace

LinuxNavigator::LinuxNavigator(const Detection::Ports& ports, EventTaps& events, Clock& clock, LinuxPlaces places,
    FileManagerService* fileManager, WindowActions* windowActions)
    : ports{ports, events, clock}
    , places(places)
    , fileManager(fileManager)
    , windowActions(windowActions)
{
}

void LinuxNavigator::navigateToFolder(const std::string& url, const Detection::Result& target)
{
    const auto log = navigateLog(ports);
    auto path = FileURL::path(url);
    if (!path) {
        log.error("Not a file URL; nothing moved | %{private}s", url);
        return;
    }
    if (target.context == ClickContext::desktop) {
        openOnDesktop(ports, fileManager, *path);
        return;
    }
    const auto kind = LinuxDetector::kindOf(target);
    if (!kind || !target.window) {
        log.notice("No way to move a %{public}s here; left alone | %{public}s",
            LinuxDetector::description(target.context), target.details);
        return;
    }
    switch (*kind) {
    case LinuxDetector::WindowKind::thunar:
    case LinuxDetector::WindowKind::nautilus:
    case LinuxDetector::WindowKind::nemo:
    case LinuxDetector::WindowKind::pcmanfm:
    case LinuxDetector::WindowKind::caja:
    case LinuxDetector::WindowKind::pcmanfmQt:
        goInFileManager(ports, windowActions, *kind, *path, target);
        return;
    case LinuxDetector::WindowKind::dolphin:
    case LinuxDetector::WindowKind::kdeFileDialog:
        goInKdeLocationBar(ports, *kind, *path, target);
        return;
    case LinuxDetector::WindowKind::gtkFileChooser:
    case LinuxDetector::WindowKind::gtk4FileChooser:
        goInFileChooser(ports, *kind, *path, target);
        return;
    case LinuxDetector::WindowKind::qtFileDialog:
        goInQtDialog(ports, *path, target);
        return;
    }
}

void LinuxNavigator::navigateToPlace(const Place& place, const Detection::Result& target)
{
    // A place's location goes into Thunar's location bar as a folder's path does. A GTK chooser that takes local
    // files only (zenity's) keeps such a location in its entry and shows nothing: choosers are left alone.
    const auto log = navigateLog(ports);
    if (LinuxDetector::kindOf(target) != LinuxDetector::WindowKind::thunar || !target.window) {
        log.notice("Places cannot be shown in a %{public}s on this desktop; left alone | %{public}s",
            LinuxDetector::description(target.context), target.details);
        return;
    }
    if (auto location = places.reach(place, ports.clock, log))
        goInFileManager(ports, windowActions, LinuxDetector::WindowKind::thunar, *location, target);
}

} // namespace quarrow
