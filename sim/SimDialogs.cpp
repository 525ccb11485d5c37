/*
 * Shows alerts, file panels and list choices as windows of the program's own process and holds
 * each request with its callback until it is answered. A run method opens the window, then stores
 * the pending entry; the matching answer method takes the entry out, closes the window, queues the
 * callback on the main queue and reports the change. Alerts stack up, while there is one slot for
 * a panel and one for a list. The mutex guards these entries and is not recursive, so it is
 * released before openWindow, the window server calls and onChange.
 */
#include "sim/SimDialogs.h"

#include <algorithm>
#include <cctype>

#include "platform/Files.h"
#include "platform/Runtime.h"
#include "platform/Screens.h"
#include "sim/AppRegistry.h"
#include "sim/WindowServer.h"

namespace quarrow::sim {

namespace {

constexpr double alertWidth = 420;
constexpr double panelWidth = 640;
constexpr double panelHeight = 420;
constexpr double listWidth = 420;
/// How many characters of the informative text fit on one line of an alert.
constexpr std::size_t alertLineLength = 52;

// The root is its own parent: "/a/b.txt" gives "/a", while "/a", "/" and a name without a slash
// all give "/".
std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

bool endsWithIgnoringCase(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    // Compares from the last character backwards. The size check above is needed because this form
    // of std::equal takes the second range to be at least as long as the first.
    return std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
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
    return {};
}

} // namespace

SimDialogs::SimDialogs(Runtime& runtime, WindowServer& windows, AppRegistry& apps, const Files& files)
    : runtime(runtime)
    , windows(windows)
    , apps(apps)
    , files(files)
{
}

SimDialogs::~SimDialogs() = default;

// Opens and focuses the window and returns its id. All kinds of dialog share the counter, so an
// alert followed by a panel gives "alert-1" and "file-panel-2". It locks the mutex itself, so a
// caller must not hold it.
std::string SimDialogs::openWindow(const char* prefix, const std::string& title, double width, double height)
{
    std::string id;
    {
        std::lock_guard guard(mutex);
        id = prefix + std::to_string(++made);
    }
    const auto screens = windows.screens();
    // The first screen counts as the main one; with no screens a 1440 by 900 area stands in. In
    // that area a 640 by 420 panel lands at x = 720 - 320 = 400 and y = (900 - 420) / 3 = 160. The
    // max keeps a window taller than the area from starting above its top.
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
    runtime.mainQueue().async(std::move(task));
}

// Observers may call back into this class, for instance to list the alerts, so the mutex must be
// free here.
void SimDialogs::changed()
{
    if (onChange)
        onChange();
}

void SimDialogs::runAlert(AlertRequest request, std::function<void(std::size_t button)> onAnswer)
{
    // An alert needs at least one button, or pressAlertButton could not answer it.
    if (request.buttons.empty())
        request.buttons.push_back("OK");
    // Sixty bytes of text count as 1 + 60 / 52 = 2 lines, so the height is 124 + 32 = 156, or 180
    // with four or more buttons. Empty text still counts as one line.
    const std::size_t lines = 1 + request.informativeText.size() / alertLineLength;
    const double height = 124 + 16 * double(lines) + (request.buttons.size() > 3 ? 24 : 0);
    const auto id = openWindow(alertIdPrefix, request.message, alertWidth, height);
    {
        std::lock_guard guard(mutex);
        alerts.push_back({{id, std::move(request)}, std::move(onAnswer)});
    }
    changed();
}

void SimDialogs::runFilePanel(FilePanelRequest request, std::function<void(std::optional<std::string> path)> onAnswer)
{
    std::optional<std::optional<std::string>> queued;
    {
        std::lock_guard guard(mutex);
        if (panel) {
            // One panel at a time: a second request while one is up is cancelled, as the system refuses it.
            deliver([onAnswer = std::move(onAnswer)] { onAnswer(std::nullopt); });
            return;
        }
        // The queued answer is taken before the window opens but used only once the panel is
        // stored, because answerFilePanel works on the stored panel. The outer optional says
        // whether an answer was queued; the inner one is the path, or nothing for a cancel.
        if (!queuedAnswers.empty()) {
            queued = std::move(queuedAnswers.front());
            queuedAnswers.pop_front();
        }
    }
    const auto title = request.title.empty()
        ? std::string(request.kind == FilePanelRequest::Kind::save ? "Save" : "Open")
        : request.title;
    const auto id = openWindow(panelIdPrefix, title, panelWidth, panelHeight);
    {
        std::lock_guard guard(mutex);
        panel = PendingPanel{{id, std::move(request)}, std::move(onAnswer)};
    }
    changed();
    // Observers have already heard of the panel by now, and they hear again if the answer closes
    // it. A refused answer is used up all the same: the panel stays up and needs another one.
    if (queued)
        (void)answerFilePanel(*queued);
}

void SimDialogs::runListChoice(ListChoiceRequest request, std::function<void(std::optional<std::size_t> item)> onAnswer)
{
    {
        std::lock_guard guard(mutex);
        // One list at a time: a second request is answered as cancelled and opens no window.
        if (list) {
            deliver([onAnswer = std::move(onAnswer)] { onAnswer(std::nullopt); });
            return;
        }
    }
    // Room for at least three and at most ten rows: one item gives 150 + 66 = 216, twenty give 150
    // + 220 = 370.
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
    PendingAlert answered;
    std::size_t index = 0;
    {
        std::lock_guard guard(mutex);
        if (alerts.empty())
            return false;
        const auto& buttons = alerts.back().shown.request.buttons;
        // With equal titles the first button is the one pressed. The index must be worked out
        // before the alert is moved from, since buttons refers into it.
        const auto found = std::find(buttons.begin(), buttons.end(), title);
        if (found == buttons.end())
            return false;
        index = std::size_t(found - buttons.begin());
        answered = std::move(alerts.back());
        alerts.pop_back();
    }
    // The entry is already gone and the window closes before the callback is queued, so the
    // program's answer handler finds neither.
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

// Checks the path against the request and normalizes it in place, so on success the caller passes
// on the changed path. The caller holds the mutex.
std::optional<std::string> SimDialogs::refusal(const FilePanelRequest& request, std::string& path) const
{
    if (!path.starts_with('/'))
        return "the panel takes absolute paths only";
    // Trailing slashes go, so "/a/b/" is treated as "/a/b"; the size test keeps "/" itself.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string extension;
    // Only a single content type settles which extension to add; with several, or one without a
    // known extension, the name stays as typed.
    if (request.allowedContentTypes.size() == 1)
        extension = extensionOf(request.allowedContentTypes.front());
    if (request.kind == FilePanelRequest::Kind::save) {
        if (!files.isDirectory(parentOf(path)))
            return "there is no folder " + parentOf(path);
        if (files.isDirectory(path))
            return path + " is a folder";
        // With "public.json" as the only type, "/a/notes" becomes "/a/notes.json", while
        // "/a/notes.JSON" stays as it is.
        if (!extension.empty() && !endsWithIgnoringCase(path, extension))
            path += extension;
        return std::nullopt;
    }
    if (!files.exists(path))
        return "there is no " + path;
    if (request.isFoldersOnly != files.isDirectory(path))
        return request.isFoldersOnly ? path + " is not a folder" : path + " is a folder";
    if (!request.isFoldersOnly && !request.allowedContentTypes.empty()) {
        const bool allowed = std::any_of(
            request.allowedContentTypes.begin(), request.allowedContentTypes.end(), [&](const std::string& type) {
                // A type without a known extension lets any file through, since the name cannot be
                // held against it.
                const auto wanted = extensionOf(type);
                return wanted.empty() || endsWithIgnoringCase(path, wanted);
            });
        if (!allowed)
            return path + " is not of a kind the panel opens";
    }
    return std::nullopt;
}

std::optional<std::string> SimDialogs::answerFilePanel(std::optional<std::string> path)
{
    PendingPanel answered;
    {
        std::lock_guard guard(mutex);
        if (!panel)
            return std::string("no Open or Save panel is up");
        // A cancel skips the checks. A refusal returns before the panel is moved out, so it stays
        // up with its callback and can be answered again.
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

bool SimDialogs::answerListChoice(std::optional<std::size_t> index)
{
    PendingList answered;
    {
        std::lock_guard guard(mutex);
        // Nothing as the index is a cancel and passes without a range check; an index equal to the
        // item count is already outside and leaves the list up.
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
