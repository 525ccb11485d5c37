#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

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

    The control surface is what the user does: press an alert's button, choose in a panel, choose in a list. Thread
    safety: any queue; the answers are delivered on the main queue. */
class SimDialogs final : public Dialogs {
public:
    /// The ids of the windows, each followed by a number: "alert-1", "file-panel-2", "list-choice-3".
    static constexpr const char* alertIdPrefix = "alert-";
    static constexpr const char* panelIdPrefix = "file-panel-";
    static constexpr const char* listIdPrefix = "list-choice-";

    SimDialogs(Runtime& runtime, WindowServer& windows, AppRegistry& apps, const Files& files);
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
    };
    std::optional<ShownPanel> shownFilePanel() const;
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
    };
    std::optional<ShownList> shownListChoice() const;
    /// Confirms the item at `index`, or cancels with nothing. False when no list is up or the index is outside it.
    bool answerListChoice(std::optional<std::size_t> index);

    /// Called, under no lock, whenever a dialog appears or goes.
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

    std::string openWindow(const char* prefix, const std::string& title, double width, double height);
    /// The path the panel takes for `path`, or why it refuses it.
    std::optional<std::string> refusal(const FilePanelRequest& request, std::string& path) const;
    void deliver(std::function<void()> task);
    void changed();

    Runtime& runtime;
    WindowServer& windows;
    AppRegistry& apps;
    const Files& files;
    mutable std::mutex mutex;
    std::size_t made = 0;
    std::vector<PendingAlert> alerts;
    std::optional<PendingPanel> panel;
    std::deque<std::optional<std::string>> queuedAnswers;
    std::optional<PendingList> list;
};

} // namespace quarrow::sim
