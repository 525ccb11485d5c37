/*
 * Shows alerts, Open/Save panels and list choices as windows of a simulated window server, and
 * turns presses, clicks and keys into their answers. The run methods open a window, record the
 * pending dialog with its callback, then announce the change; alerts stack up, while a panel and a
 * list have one slot apiece. The answers meet in answerAlert, answerFilePanel and
 * answerListChoice, which take the pending dialog out under the mutex and, with it released, close
 * the window, queue the callback on the main queue and announce the change. The mutex is not
 * recursive, so click and keyDown copy what they need, unlock, and look again before they write.
 */
#include "sim/SimDialogs.h"

#include <algorithm>
#include <cctype>

#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "platform/Screens.h"
#include "sim/AppRegistry.h"
#include "sim/TypedText.h"
#include "sim/WindowServer.h"

namespace quarrow::sim {

namespace {

constexpr double alertWidth = 420;
constexpr double panelWidth = 640;
constexpr double panelHeight = 420;
constexpr double listWidth = 420;
/// How many characters of the informative text fit on one line of an alert.
constexpr std::size_t alertLineLength = 52;

// The folder part of a path: "/tmp/a.json" gives "/tmp". A path directly under the root, such as
// "/a", and one without any slash both give "/", so the result is never empty.
std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

bool endsWithIgnoringCase(const std::string& text, const std::string& end)
{
    // The comparison below reads as many characters of `text` as `end` has, so a shorter `text`
    // has to leave here or it would be read past its beginning.
    if (text.size() < end.size())
        return false;
    return std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
        // tolower is undefined for negative values, which a plain char can hold for bytes outside
        // ASCII; the casts keep those in range.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

/// The file name extension of a content type the simulated Mac knows; empty for any other.
std::string extensionOf(const std::string& contentType)
{
    if (contentType == "public.json")
        return ".json";
    if (contentType == "public.plain-text")
        return ".txt";
    // Callers read the empty answer as "no restriction": a Save panel then adds nothing to the
    // name, and an Open panel lets a file of any extension through.
    return {};
}

} // namespace

SimDialogs::SimDialogs(
    Runtime& runtime, WindowServer& windows, AppRegistry& apps, const Files& files, std::string homeFolder)
    : runtime(runtime)
    , windows(windows)
    , apps(apps)
    , files(files)
    , home(std::move(homeFolder))
{
}

SimDialogs::~SimDialogs() = default;

std::string SimDialogs::openWindow(const char* prefix, const std::string& title, double width, double height)
{
    std::string id;
    {
        // The lock covers the counter alone. One counter serves all three prefixes, so a number is
        // not used twice, and an id comparison can tell a dialog from a later one in the same
        // slot.
        std::lock_guard guard(mutex);
        id = prefix + std::to_string(++made);
    }
    const auto screens = windows.screens();
    // Without any screen, a 1440 by 900 area stands in. There a file panel of 640 by 420 lands at
    // x = 720 - 320 = 400 and y = (900 - 420) / 3 = 160; a window taller than the area starts at
    // its top edge.
    const Rect area = screens.empty() ? Rect{0, 0, 1440, 900} : screens.front().visibleFrame;
    WindowServer::WindowSetup setup;
    setup.id = id;
    setup.pid = apps.ownPid();
    // Modal windows sit in the upper part of the screen, as the system places them.
    setup.frame
        = Rect{area.midX() - width / 2, area.origin.y + std::max(0.0, (area.size.height - height) / 3), width, height};
    setup.title = title;
    setup.subrole = "AXDialog";
    setup.layer = windowLevel::modalPanel;
    windows.addWindow(setup);
    windows.raiseWindow(id);
    windows.focusWindow(id);
    return id;
}

void SimDialogs::deliver(std::function<void()> task)
{
    // The callback runs as its own task rather than inside the call that answered, so it can open
    // the next dialog without meeting a mutex its caller still holds; runFilePanel and
    // runListChoice do call this under the lock.
    runtime.mainQueue().async(std::move(task));
}

void SimDialogs::changed()
{
    // Call this with the mutex released: a handler that asks for the shown dialogs takes the same
    // mutex and would otherwise deadlock.
    if (onChange)
        onChange();
}

void SimDialogs::runAlert(AlertRequest request, std::function<void(std::size_t button)> onAnswer)
{
    // Guarantees at least one button, so that Return, which picks index 0, can answer any alert.
    if (request.buttons.empty())
        request.buttons.push_back("OK");
    // An estimate by byte count, not real line breaking: 120 bytes give 1 + 120 / 52 = 3 lines and
    // a height of 124 + 48 = 172, or 196 when there are more than three buttons.
    const std::size_t lines = 1 + request.informativeText.size() / alertLineLength;
    const double height = 124 + 16 * double(lines) + (request.buttons.size() > 3 ? 24 : 0);
    // The window is opened before the lock is taken, because openWindow locks the mutex itself,
    // and before `request` is moved from, because its message is the title.
    const auto id = openWindow(alertIdPrefix, request.message, alertWidth, height);
    {
        std::lock_guard guard(mutex);
        alerts.push_back({{id, std::move(request)}, std::move(onAnswer)});
    }
    changed();
}

void SimDialogs::runFilePanel(FilePanelRequest request, std::function<void(std::optional<std::string> path)> onAnswer)
{
    // Two levels of absence: the outer one means that no answer was queued, the inner one that the
    // queued answer is a cancel.
    std::optional<std::optional<std::string>> queued;
    {
        std::lock_guard guard(mutex);
        if (panel) {
            // One panel at a time: a second request while one is up is cancelled, as the system refuses it.
            deliver([onAnswer = std::move(onAnswer)] { onAnswer(std::nullopt); });
            return;
        }
        // The answer leaves the queue here, before it is tried. One that the panel then refuses is
        // used up and is not offered to the next panel.
        if (!queuedAnswers.empty()) {
            queued = std::move(queuedAnswers.front());
            queuedAnswers.pop_front();
        }
    }
    const auto title = request.title.empty()
        ? std::string(request.kind == FilePanelRequest::Kind::save ? "Save" : "Open")
        : request.title;
    const auto id = openWindow(panelIdPrefix, title, panelWidth, panelHeight);
    // With "/tmp" as the starting folder and "a.json" suggested, a Save panel's field starts as
    // "/tmp/a.json" and an Open panel's as "/tmp".
    auto field = request.startingFolder.value_or(home);
    if (request.kind == FilePanelRequest::Kind::save)
        field += "/" + request.suggestedName;
    {
        std::lock_guard guard(mutex);
        panel = PendingPanel{{id, std::move(request), std::move(field)}, std::move(onAnswer)};
    }
    changed();
    // Runs only once the panel is recorded and the lock released, since answerFilePanel locks
    // again and needs a pending panel. Observers thus hear of the panel appearing before they hear
    // of it going.
    if (queued)
        (void)answerFilePanel(*queued);
}

void SimDialogs::runListChoice(ListChoiceRequest request, std::function<void(std::optional<std::size_t> item)> onAnswer)
{
    {
        std::lock_guard guard(mutex);
        // As with panels, a second list while one is up gets a cancel through the main queue, and
        // the first one stays untouched.
        if (list) {
            deliver([onAnswer = std::move(onAnswer)] { onAnswer(std::nullopt); });
            return;
        }
    }
    // Room for 3 to 10 rows: one item still gives 150 + 66 = 216, and 25 items give 150 + 220 =
    // 370.
    const double height = 150 + 22 * double(std::clamp<std::size_t>(request.items.size(), 3, 10));
    const auto id = openWindow(listIdPrefix, request.title, listWidth, height);
    {
        std::lock_guard guard(mutex);
        list = PendingList{{id, std::move(request)}, std::move(onAnswer)};
    }
    changed();
}

std::vector<SimDialogs::ShownAlert> SimDialogs::shownAlerts() const
{
    std::lock_guard guard(mutex);
    std::vector<ShownAlert> shown;
    for (const auto& alert : alerts)
        shown.push_back(alert.shown);
    return shown;
}

bool SimDialogs::pressAlertButton(const std::string& title)
{
    // With several buttons of the same title the first one is pressed.
    return answerAlert([&title](const std::vector<std::string>& buttons) -> std::optional<std::size_t> {
        const auto found = std::find(buttons.begin(), buttons.end(), title);
        if (found == buttons.end())
            return std::nullopt;
        return std::size_t(found - buttons.begin());
    });
}

bool SimDialogs::answerAlert(const std::function<std::optional<std::size_t>(const std::vector<std::string>&)>& choose)
{
    PendingAlert answered;
    std::size_t index = 0;
    {
        std::lock_guard guard(mutex);
        if (alerts.empty())
            return false;
        // `choose` runs under the mutex, so it must not call back into a method that locks; the
        // ones passed here look only at the titles. Its index has to lie within the buttons, as it
        // goes to the callback unchecked.
        const auto chosen = choose(alerts.back().shown.request.buttons);
        if (!chosen)
            return false;
        index = *chosen;
        // Moved out and popped in the same locked section, so two answers racing for one alert
        // cannot both reach its callback; the second sees the alert beneath, or none.
        answered = std::move(alerts.back());
        alerts.pop_back();
    }
    windows.closeWindow(answered.shown.windowId);
    deliver([onAnswer = std::move(answered.onAnswer), index] { onAnswer(index); });
    changed();
    return true;
}

std::optional<SimDialogs::ShownPanel> SimDialogs::shownFilePanel() const
{
    std::lock_guard guard(mutex);
    if (!panel)
        return std::nullopt;
    return panel->shown;
}

std::vector<FolderListing::Entry> SimDialogs::shownPanelEntries() const
{
    std::string field;
    {
        std::lock_guard guard(mutex);
        if (!panel)
            return {};
        // Only the field is copied under the lock; the directory is read after its release, so a
        // slow read does not hold up other callers.
        field = panel->shown.field;
    }
    return entriesFor(field);
}

std::vector<FolderListing::Entry> SimDialogs::entriesFor(const std::string& field) const
{
    // Uses nothing the mutex guards, only its argument and the file system. For "/tmp/a.json" it
    // lists "/tmp", and for a folder the folder itself.
    const auto folder = files.isDirectory(field) ? field : parentOf(field);
    std::vector<FolderListing::Entry> entries;
    // A folder that cannot be read yields an empty list rather than an error. Names starting with
    // a dot are left out.
    if (const auto names = files.contentsOfDirectory(folder))
        for (const auto& name : *names)
            if (!name.starts_with('.'))
                entries.push_back({name, files.isDirectory(FolderListing::childPath(folder, name))});
    FolderListing::sortByName(entries);
    return entries;
}

// Absent means accepted. `path` is also an output: trailing slashes go and a Save panel may add an
// extension, so the caller must pass on the changed path.
std::optional<std::string> SimDialogs::refusal(const FilePanelRequest& request, std::string& path) const
{
    if (!path.starts_with('/'))
        return "the panel takes absolute paths only";
    // Stops at one character so that "/" itself survives. Without the trimming,
    // parentOf("/tmp/a/") would give "/tmp/a" instead of "/tmp".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string extension;
    // With several allowed types there is no single extension to add, so a Save panel leaves the
    // name as typed.
    if (request.allowedContentTypes.size() == 1)
        extension = extensionOf(request.allowedContentTypes.front());
    if (request.kind == FilePanelRequest::Kind::save) {
        if (!files.isDirectory(parentOf(path)))
            return "there is no folder " + parentOf(path);
        if (files.isDirectory(path))
            return path + " is a folder";
        // For the type "public.json", "/tmp/a" becomes "/tmp/a.json", while "/tmp/a.JSON" stays as
        // it is.
        if (!extension.empty() && !endsWithIgnoringCase(path, extension))
            path += extension;
        return std::nullopt;
    }
    if (!files.exists(path))
        return "there is no " + path;
    // Refuses both mismatches at once, a file where folders are chosen and a folder where files
    // are. Existence was checked above, so the message can name the kind.
    if (request.isFoldersOnly != files.isDirectory(path))
        return request.isFoldersOnly ? path + " is not a folder" : path + " is a folder";
    if (!request.isFoldersOnly && !request.allowedContentTypes.empty()) {
        const bool allowed = std::any_of(
            request.allowedContentTypes.begin(), request.allowedContentTypes.end(), [&](const std::string& type) {
                const auto wanted = extensionOf(type);
                // One type without a known extension is enough to accept any file, even when the
                // other types in the list do have one.
                return wanted.empty() || endsWithIgnoringCase(path, wanted);
            });
        if (!allowed)
            return path + " is not of a kind the panel opens";
    }
    return std::nullopt;
}

// The result reads the other way round from the answers for alerts and lists: nothing means
// success, and a string is the reason for refusal.
std::optional<std::string> SimDialogs::answerFilePanel(std::optional<std::string> path)
{
    PendingPanel answered;
    {
        std::lock_guard guard(mutex);
        if (!panel)
            return std::string("no Open or Save panel is up");
        // A cancel skips the check and so cannot be refused. A refusal returns before anything is
        // moved, which leaves the panel, its field and its callback as they were.
        if (path)
            if (auto refused = refusal(panel->shown.request, *path))
                return refused;
        answered = std::move(*panel);
        panel.reset();
    }
    windows.closeWindow(answered.shown.windowId);
    deliver([onAnswer = std::move(answered.onAnswer), path = std::move(path)] { onAnswer(path); });
    changed();
    return std::nullopt;
}

void SimDialogs::queueFilePanelAnswer(std::optional<std::string> path)
{
    std::lock_guard guard(mutex);
    queuedAnswers.push_back(std::move(path));
}

std::size_t SimDialogs::queuedFilePanelAnswers() const
{
    std::lock_guard guard(mutex);
    return queuedAnswers.size();
}

std::optional<SimDialogs::ShownList> SimDialogs::shownListChoice() const
{
    std::lock_guard guard(mutex);
    if (!list)
        return std::nullopt;
    return list->shown;
}

bool SimDialogs::confirmList()
{
    std::optional<std::size_t> chosen;
    {
        std::lock_guard guard(mutex);
        if (!list)
            return false;
        // An empty list has selected = 0 and size 0, so `chosen` stays absent and confirming it
        // counts as a cancel.
        if (list->shown.selected < list->shown.request.items.size())
            chosen = list->shown.selected;
    }
    // Called after the lock above has ended, because answerListChoice takes it again and checks
    // the index once more.
    return answerListChoice(chosen);
}

bool SimDialogs::isDialogWindow(std::string_view windowId)
{
    return windowId.starts_with(alertIdPrefix) || windowId.starts_with(panelIdPrefix)
        || windowId.starts_with(listIdPrefix);
}

// Expects the caller to hold the mutex. An alert beneath another gives `none`, so clicks and keys
// there go unanswered until the one in front is gone.
SimDialogs::Shown SimDialogs::shownIn(const std::string& windowId) const
{
    if (!alerts.empty() && alerts.back().shown.windowId == windowId)
        return Shown::alert;
    if (panel && panel->shown.windowId == windowId)
        return Shown::panel;
    if (list && list->shown.windowId == windowId)
        return Shown::list;
    return Shown::none;
}

bool SimDialogs::click(const std::string& windowId, Spot spot, bool isDown)
{
    Shown shown;
    std::optional<ShownPanel> shownPanel;
    {
        std::lock_guard guard(mutex);
        shown = shownIn(windowId);
        if (shown == Shown::panel)
            shownPanel = panel->shown;
    }
    using Part = Spot::Part;
    switch (shown) {
    case Shown::none:
        return false;
    case Shown::alert:
        if (!isDown && spot.part == Part::button)
            (void)answerAlert([&spot](const std::vector<std::string>& buttons) {
                // An index past the buttons picks nothing; the alert stays up, and the click still
                // counts as taken.
                return spot.index < buttons.size() ? std::optional(spot.index) : std::nullopt;
            });
        return true;
    case Shown::list:
        if (!isDown && spot.part == Part::cancel)
            (void)answerListChoice(std::nullopt);
        else if (!isDown && spot.part == Part::confirm)
            (void)confirmList();
        else if (isDown && spot.part == Part::row) {
            {
                std::lock_guard guard(mutex);
                // The lock was released after shownIn, so the list may have been answered in
                // between.
                if (!list)
                    return true;
                const auto count = list->shown.request.items.size();
                // In a list of 4 items, a press on row 9 selects index 3; an empty list keeps 0.
                list->shown.selected = std::min(spot.index, count == 0 ? 0 : count - 1);
            }
            changed();
        }
        return true;
    case Shown::panel:
        break;
    }
    if (!isDown && spot.part == Part::cancel) {
        (void)answerFilePanel(std::nullopt);
    } else if (!isDown && spot.part == Part::confirm) {
        // A panel that refuses the path stays up, as a real one keeps its button from confirming it.
        (void)answerFilePanel(shownPanel->field);
    } else if (isDown && spot.part == Part::row) {
        // Choosing an entry puts it in the field: a folder to look into, or the file itself.
        const auto& field = shownPanel->field;
        // The folder is read afresh, so `index` counts in the sorted listing as it is now.
        const auto entries = entriesFor(field);
        if (spot.index >= entries.size())
            return true;
        const auto folder = files.isDirectory(field) ? field : parentOf(field);
        auto chosen = FolderListing::childPath(folder, entries[spot.index].name);
        // Keeps the file name when the folder changes: from "/tmp/a.json", choosing the folder
        // "docs" gives "/tmp/docs/a.json", and the panel then lists "docs". An Open panel's field
        // takes the bare folder, which lists its entries in the same way.
        if (shownPanel->request.kind == FilePanelRequest::Kind::save && entries[spot.index].isFolder)
            chosen += "/" + shownPanel->request.suggestedName;
        {
            std::lock_guard guard(mutex);
            // The directory read ran unlocked, so the panel may have been answered or replaced
            // meanwhile; comparing the id keeps this choice out of a newer panel's field.
            if (!panel || panel->shown.windowId != windowId)
                return true;
            panel->shown.field = std::move(chosen);
        }
        changed();
    }
    return true;
}

bool SimDialogs::keyDown(const std::string& windowId, std::uint16_t code, EventFlags flags)
{
    Shown shown;
    std::string field;
    {
        std::lock_guard guard(mutex);
        shown = shownIn(windowId);
        if (shown == Shown::panel)
            field = panel->shown.field;
    }
    const bool isReturn = code == keyCode::returnKey || code == keyCode::keypadEnter;
    const bool isEscape = code == keyCode::escape;
    switch (shown) {
    case Shown::none:
        return false;
    case Shown::alert:
        if (isReturn)
            (void)answerAlert([](const std::vector<std::string>& buttons) {
                return buttons.empty() ? std::nullopt : std::optional<std::size_t>(0);
            });
        else if (isEscape)
            (void)answerAlert([](const std::vector<std::string>& buttons) {
                // Searches from the back, so the last "Cancel" wins, and turns the reverse
                // position into a forward index: for "OK", "Cancel" that is 2 - 0 - 1 = 1. Without
                // such a button Escape changes nothing, though the key still counts as taken.
                const auto cancel = std::find(buttons.rbegin(), buttons.rend(), "Cancel");
                return cancel == buttons.rend() ? std::nullopt
                                                : std::optional(std::size_t(buttons.rend() - cancel - 1));
            });
        return true;
    case Shown::list:
        if (isReturn)
            (void)confirmList();
        else if (isEscape)
            (void)answerListChoice(std::nullopt);
        else if (code == keyCode::downArrow || code == keyCode::upArrow) {
            {
                std::lock_guard guard(mutex);
                if (!list)
                    return true;
                auto& selected = list->shown.selected;
                const auto count = list->shown.request.items.size();
                if (code == keyCode::downArrow)
                    selected = std::min(selected + 1, count == 0 ? 0 : count - 1);
                else if (selected > 0)
                    --selected;
            }
            changed();
        }
        return true;
    case Shown::panel:
        break;
    }
    if (isEscape) {
        (void)answerFilePanel(std::nullopt);
        return true;
    }
    if (isReturn) {
        (void)answerFilePanel(field);
        return true;
    }
    // Edits the local copy of the field; the panel gets it below, provided it is still the same
    // one. Return and Escape were handled before this, so they are not typed into the field.
    if (code == keyCode::deleteKey)
        TypedText::dropLast(field);
    else if (const auto typed = typedCharacter(code, flags))
        TypedText::append(field, *typed);
    else
        return true;
    {
        std::lock_guard guard(mutex);
        if (!panel || panel->shown.windowId != windowId)
            return true;
        panel->shown.field = std::move(field);
    }
    changed();
    return true;
}

bool SimDialogs::answerListChoice(std::optional<std::size_t> index)
{
    PendingList answered;
    {
        std::lock_guard guard(mutex);
        // An index outside the items is turned down and the list stays up, while an absent index,
        // the cancel, passes for a list of any size.
        if (!list || (index && *index >= list->shown.request.items.size()))
            return false;
        answered = std::move(*list);
        list.reset();
    }
    windows.closeWindow(answered.shown.windowId);
    deliver([onAnswer = std::move(answered.onAnswer), index] { onAnswer(index); });
    changed();
    return true;
}

} // namespace quarrow::sim
