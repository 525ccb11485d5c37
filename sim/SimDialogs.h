#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "sim/FolderListing.h"

namespace quarrow {
class Files;
class Runtime;
} // namespace quarrow

namespace quarrow::sim {

class AppRegistry;
class WindowServer;

/** The system's alerts and Open/Save panels on the simulated Mac. Each one is a modal window of the program's process
    at the modal-panel level, centered on the main screen, and stays up until the simulated user answers it; the
    answer reaches the program as a task of the main queue, after the window closed.

    An alert's window is titled with its message (a real alert has no title; this one makes it findable). A panel's
    window bears the panel's title. A panel takes the answer queued for the next panel when there is one; a queued
    answer it cannot take (a missing file for an Open panel, a file where it chooses folders, a folder that does not
    exist for a Save panel) leaves the panel up, as a real panel would not let the user confirm it. A Save panel given
    a name without the extension of its only content type adds it, as the real one does.

    A panel shows a path field, which starts at the panel's starting folder (the home folder when it names none),
    followed in a Save panel by the suggested name, and lists the entries of the folder the field names. A list
    starts with its first item selected.

    The control surface is what the user does: press an alert's button, choose in a panel, choose in a list, or the
    keys and clicks a person gives a dialog's window, which the dialog takes as the system's do. Thread safety: any
    queue; the answers are delivered on the main queue. */
class SimDialogs final : public Dialogs {
public:
    /// The ids of the windows, each followed by a number: "alert-1", "file-panel-2", "list-choice-3".
    static constexpr const char* alertIdPrefix = "alert-";
    static constexpr const char* panelIdPrefix = "file-panel-";
    static constexpr const char* listIdPrefix = "list-choice-";

    /// `homeFolder` is where a panel starts that names no starting folder.
    SimDialogs(Runtime& runtime, WindowServer& windows, AppRegistry& apps, const Files& files, std::string homeFolder);
    ~SimDialogs() override;
    SimDialogs(const SimDialogs&) = delete;
    SimDialogs& operator=(const SimDialogs&) = delete;

    void runAlert(AlertRequest request, std::function<void(std::size_t button)> onAnswer) override;
    void runFilePanel(FilePanelRequest request, std::function<void(std::optional<std::string> path)> onAnswer) override;
    void runListChoice(
        ListChoiceRequest request, std::function<void(std::optional<std::size_t> item)> onAnswer) override;

    // Control surface.

    struct ShownAlert {
        std::string windowId;
        AlertRequest request;
    };
    /// The alerts up, oldest first; the last is in front and takes the user's answer.
    std::vector<ShownAlert> shownAlerts() const;
    /** Presses the button titled `title` of the alert in front. False when no alert is up or it has no such
        button. */
    bool pressAlertButton(const std::string& title);

    struct ShownPanel {
        std::string windowId;
        FilePanelRequest request;
        /// What the path field holds.
        std::string field;
    };
    std::optional<ShownPanel> shownFilePanel() const;
    /** What the panel that is up lists: the entries of the folder its field names (the field itself when that is a
        folder, else the folder it lies in), as a file browser lists them. Empty when no panel is up. Costs one
        directory read. */
    std::vector<FolderListing::Entry> shownPanelEntries() const;
    /** Answers the panel that is up: a path (absolute) or a cancel. Answers why it could not take the path; nothing
        when it was taken. Fails when no panel is up. */
    std::optional<std::string> answerFilePanel(std::optional<std::string> path);
    /// How the next panel the program shows is answered, in order; answers queued earlier go first.
    void queueFilePanelAnswer(std::optional<std::string> path);
    /// Answers queued and not taken yet.
    std::size_t queuedFilePanelAnswers() const;

    struct ShownList {
        std::string windowId;
        ListChoiceRequest request;
        /// The item selected, which confirming chooses; past the last only in an empty list.
        std::size_t selected = 0;
    };
    std::optional<ShownList> shownListChoice() const;
    /// Confirms the item at `index`, or cancels with nothing. False when no list is up or the index is outside it.
    bool answerListChoice(std::optional<std::size_t> index);

    /// Whether `windowId` names the window of an alert, a panel or a list (one that is up or not).
    static bool isDialogWindow(std::string_view windowId);

    /// A part of a dialog's window that a click lands on, as the window is drawn.
    struct Spot {
        enum class Part {
            /// An alert's button, `index` in the request's order.
            button,
            /// A row of a list or of a panel's entries, `index` counted from the top; it may lie past the last.
            row,
            /// The Cancel button of a panel or a list.
            cancel,
            /// The confirming button of a panel or a list.
            confirm,
        };
        Part part = Part::button;
        std::size_t index = 0;
    };

    /** The left button pressed (`isDown`) or released on `spot` of the dialog in window `windowId`. Buttons act on
        the release: an alert's button answers the alert, Cancel cancels, the confirming button confirms the list's
        selection or the panel's field (a field the panel refuses leaves it up). A row is chosen on the press: a list
        selects it (its last item for a row past the last); a panel puts the entry into its field, a folder of a Save
        panel followed by the suggested name. False when no dialog is up in that window, or an alert is there that
        another alert covers. */
    bool click(const std::string& windowId, Spot spot, bool isDown);
    /** A key pressed in the dialog in window `windowId`: Return (or Enter) presses an alert's first button and
        confirms a list or a panel; Escape presses an alert's "Cancel" (when it has one) and cancels a list or a
        panel; the up and down arrows move a list's selection; delete and the characters typed edit a panel's field.
        Any other key does nothing. False as for `click`. */
    bool keyDown(const std::string& windowId, std::uint16_t keyCode, EventFlags flags);

    /// Called, under no lock, whenever a dialog appears, goes, or changes what it shows.
    std::function<void()> onChange;

private:
    struct PendingAlert {
        ShownAlert shown;
        std::function<void(std::size_t)> onAnswer;
    };
    struct PendingPanel {
        ShownPanel shown;
        std::function<void(std::optional<std::string>)> onAnswer;
    };
    struct PendingList {
        ShownList shown;
        std::function<void(std::optional<std::size_t>)> onAnswer;
    };

    /// The kind of dialog up in a window.
    enum class Shown { none, alert, panel, list };

    std::string openWindow(const char* prefix, const std::string& title, double width, double height);
    /// What window `windowId` shows: an alert only while it is the one in front. Under the lock.
    Shown shownIn(const std::string& windowId) const;
    /** Answers the alert in front with the button `choose` picks from its buttons; false when no alert is up or
        `choose` picks none. */
    bool answerAlert(const std::function<std::optional<std::size_t>(const std::vector<std::string>&)>& choose);
    /// The list's item as the confirming button chooses it: the selection, nothing for an empty list.
    bool confirmList();
    /// The panel's entries for a field. Under the lock.
    std::vector<FolderListing::Entry> entriesFor(const std::string& field) const;
    /// The path the panel takes for `path`, or why it refuses it.
    std::optional<std::string> refusal(const FilePanelRequest& request, std::string& path) const;
    void deliver(std::function<void()> task);
    void changed();

    Runtime& runtime;
    WindowServer& windows;
    AppRegistry& apps;
    const Files& files;
    const std::string home;
    mutable std::mutex mutex;
    std::size_t made = 0;
    std::vector<PendingAlert> alerts;
    std::optional<PendingPanel> panel;
    std::deque<std::optional<std::string>> queuedAnswers;
    std::optional<PendingList> list;
};

} // namespace quarrow::sim
