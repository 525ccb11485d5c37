#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Duration.h"
#include "platform/Events.h"

namespace quarrow::sim {

class ElementNode;
class World;

/** The Go-to-folder sheet of a Finder window or an Open/Save dialog, as the system shows it on ⌘⇧G (or "/" and "~"
    typed in a file list): an "AXSheet" below the window's element with the text "Go to the folder:", a focused
    "AXTextField" described "go to the folder" that holds what was typed, and "Cancel" and "Go" buttons.

    The sheet appears `appearDelay` after it is asked for (at once without one); keys that come before it go where
    they would have gone. Keys and "AXValue" writes edit the field. Return (or "Go") takes, `goDelay` later, the
    folder the text names: a folder, a file's parent folder, "~" for the home folder, a relative path inside the
    folder the window shows. A name that matches nothing is completed as the system's field completes it: the first
    entry (by name, regardless of case) of its folder that begins with it. The sheet then closes and the owner's
    `onGo` receives the folder; a text that names nothing leaves the window where it is and shows `errorText` in the
    sheet, which stays open. Escape or "Cancel" closes the sheet. The focus goes back where it was.

    Every method takes the world's lock; the world must outlive the sheet. */
class GoToSheet final {
public:
    static constexpr Duration goDelay = seconds(0.1);
    static constexpr std::string_view errorText = "The folder can\u2019t be found.";

    struct Owner {
        /// The application whose window shows the sheet.
        std::int32_t pid = 0;
        /// The element the sheet hangs below (the dialog, or the Finder window).
        std::weak_ptr<ElementNode> element;
        /// What takes the focus when the sheet closes and the element focused before is gone.
        std::weak_ptr<ElementNode> windowRoot;
        /// The folder a relative path is taken in; the home folder when it answers nothing.
        std::function<std::optional<std::string>()> baseFolder;
        /// The folder chosen; the sheet has closed.
        std::function<void(const std::string& folder)> onGo;
    };

    GoToSheet(World& world, Owner owner);
    /// Leaves a sheet that shows in its window's tree; its hooks do nothing from then on.
    ~GoToSheet();
    GoToSheet(const GoToSheet&) = delete;
    GoToSheet& operator=(const GoToSheet&) = delete;

    /// Shows the sheet with `prefill` in its field, after `appearDelay`. Does nothing while it shows or is coming.
    void open(std::string prefill, Duration appearDelay = {});
    /// Whether the sheet shows or is about to.
    bool isOpenOrComing() const;
    bool isShown() const;
    /// A key while the sheet shows: Return, Enter and Escape act, typing edits the field, other shortcuts go
    /// nowhere (the sheet is modal). False when the key is not the sheet's.
    bool handleKey(const InputEvent& event);
    /// Takes the sheet away and gives the focus back.
    void close();

    /// The field's text while the sheet shows.
    std::optional<std::string> text() const;
    /// The error the sheet shows, while it shows one.
    std::optional<std::string> error() const;

    struct State;

private:
    std::shared_ptr<State> state;
};

} // namespace quarrow::sim
