#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "panel/PanelSnapshot.h"

namespace quarrow {

class PanelChain;

/** The inline rename of a row of the panel chain: at most one at a time, its field over the row's label, its text as
    the user types it, and its end (committed or cancelled) reported once to whoever began it. While it is open its
    panel is key; when it ends the root panel takes the keys back. It writes the `rename` of the snapshot it is given
    and the rows' `isRenaming`. Main queue only. */
class PanelRenameEdit final {
public:
    /// `chain` and `snapshot` must outlive the edit; `changed` is called after every change of what shows.
    PanelRenameEdit(PanelChain& chain, PanelSnapshot& snapshot, std::function<void()> changed);
    PanelRenameEdit(const PanelRenameEdit&) = delete;
    PanelRenameEdit& operator=(const PanelRenameEdit&) = delete;

    bool isOpen() const { return open.has_value(); }
    /// The panel of the chain that shows the renamed row.
    std::optional<std::size_t> panel() const;
    std::optional<std::string> entryID() const;

    /** Opens the rename on the row of `entryID` in panel `panel` or, when that panel does not show it, in the open
        sub-panels after it. A group's own sub-panel closes first. False, doing nothing, when a rename is already
        open or no such panel shows the entry. Takes `onDone` only when it opens. */
    bool begin(std::size_t panel, const std::string& entryID, const std::string& text, const std::string& placeholder,
        std::function<void(std::optional<std::string>)>& onDone);
    /// Ends the open rename: `onDone` gets the field's text when committed, nothing when cancelled.
    void end(bool commit);
    /// Cancels the open rename when it is in panel `panel` or after it.
    void cancelFrom(std::size_t panel);
    /// The field's text changed.
    void setText(std::string text);
    /// Places the field over the renamed row after panel `panel` was laid out; nothing for another panel.
    void place(std::size_t panel);

private:
    struct Open {
        std::size_t panel = 0;
        std::string entryID;
        std::function<void(std::optional<std::string>)> onDone;
    };

    PanelChain& chain;
    PanelSnapshot& snapshot;
    const std::function<void()> changed;
    std::optional<Open> open;
};

} // namespace quarrow
