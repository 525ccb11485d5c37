#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

/// An alert of the program: a message in bold, an informative text below it and its buttons.
struct AlertRequest {
    std::string message;
    std::string informativeText;
    /// The warning style (the caution badge over the application's icon); else the informational style.
    bool isWarning = true;
    /// The buttons from right to left; the first is the default button (Return), a button titled "Cancel" answers
    /// Escape. Empty: one button "OK".
    std::vector<std::string> buttons;
};

/// An Open or Save panel.
struct FilePanelRequest {
    enum class Kind { open, save };
    Kind kind = Kind::open;
    std::string title;
    /// Shown at the top of the panel; empty for none.
    std::string message;
    /// The confirming button's title; empty for the standard one ("Open", "Save").
    std::string prompt;
    /// A save panel's proposed file name.
    std::string suggestedName;
    /// The uniform type identifiers the panel accepts ("public.json"); empty for any file.
    std::vector<std::string> allowedContentTypes;
    /// An open panel that chooses one folder and no file.
    bool isFoldersOnly = false;
    bool canCreateFolders = false;
    /// The folder the panel shows first; absent: wherever the system remembers.
    std::optional<std::string> startingFolder;
};

/// A sheet that asks the user to choose one entry of a list.
struct ListChoiceRequest {
    std::string title;
    std::string message;
    std::vector<std::string> items;
    /// The confirming button ("Restore"); the other button is "Cancel".
    std::string confirmTitle;
};

/** The system's modal dialogs. Each call shows one and returns at once; the answer comes later as a task of the main
    queue, never inside the call. A dialog stays up until the user answers it: nothing times it out. Main queue only;
    a callback is never called twice. */
class Dialogs {
public:
    virtual ~Dialogs() = default;
    /// Shows an alert; `onAnswer` gets the index of the button pressed, in the order given.
    virtual void runAlert(AlertRequest request, std::function<void(std::size_t button)> onAnswer) = 0;
    /// Shows an Open or Save panel; `onAnswer` gets the chosen absolute path, or nothing when it was cancelled.
    virtual void runFilePanel(FilePanelRequest request, std::function<void(std::optional<std::string> path)> onAnswer)
        = 0;
    /// Shows a list to choose from; `onAnswer` gets the index of the chosen item, or nothing when it was cancelled.
    virtual void runListChoice(ListChoiceRequest request, std::function<void(std::optional<std::size_t> item)> onAnswer)
        = 0;
};

} // namespace quarrow
