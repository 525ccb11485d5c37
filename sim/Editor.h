#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Duration.h"
#include "platform/Geometry.h"
#include "sim/GoToSheet.h"
#include "sim/Location.h"
#include "sim/SidebarSections.h"

namespace quarrow::sim {

class ElementNode;
class World;

/// A folder of the simulated Mac (an absolute path without a trailing "/", except "/") or a location.
using FolderOrPlace = FinderTarget;

/// How an Open/Save dialog starts out.
struct DialogSetup {
    enum class Kind { open, save };
    /// A sheet on a document window made for it, a dialog window of its own, or a window of its own with the
    /// standard subrole, as some applications show their panels.
    enum class Style { sheet, window, standardWindow };
    /// What has keyboard focus: the file list, the text field (file name of a save dialog, search field of an open
    /// dialog), or nothing in the dialog.
    enum class Focus { list, text, none };

    /// The world's window id: the dialog window, or the document window that holds the sheet.
    std::string id{};
    std::string bundleId = "com.apple.TextEdit";
    /// The application's name when it has to be launched; empty for the last part of the bundle id.
    std::string appName{};
    /// The dialog's own frame; a sheet's document window is made around it.
    Rect frame{};
    Kind kind = Kind::open;
    Style style = Style::sheet;
    FolderOrPlace target = std::string("/");
    Focus focus = Focus::list;
    /// Whether the dialog carries its identifier "open-panel" or "save-panel".
    bool hasIdentifier = true;
    /// The text of a save dialog's file name field.
    std::string fileName = "Untitled";
};

/** An application with Open/Save dialogs on the simulated Mac, for any bundle id: the dialogs as the accessibility
    interface shows them and as they answer keys and writes.

    A dialog is an "AXSheet" on a document window, or an "AXWindow" of subrole "AXDialog" (or "AXStandardWindow" in
    the standard-window style), identified "open-panel" or "save-panel" unless the setup says otherwise. Inside it: a
    pop-up button identified "where popup" whose value is the name of the folder or location shown
    (`FinderNames::title`); for save dialogs a file name field; for open dialogs a search field; a split group with
    the sidebar (a scroll area holding an outline described "sidebar" whose rows hold static texts, the section
    headers identified "xSidebarHeader") and the file browser (a scroll area holding an outline whose rows carry the
    "AXURL" of the folder's entries, made only when looked at); "Cancel" and "Open"/"Save" buttons.

    What moves a dialog, each after `navigationDelay` of virtual time on the main queue:
    - ⌘⇧G, or "/" or "~" typed while the file list has focus, opens the Go-to-folder sheet (`GoToSheet`, holding
      the typed character); it takes the dialog to the folder named, or shows `goToErrorText`.
    - The Go shortcuts: ⌘⇧K Network, ⌘⇧F Recents, ⌘⇧S Shared, ⌘⇧C the computer, ⌘⇧D Desktop, ⌘⇧H home, ⌘⇧O
      Documents, ⌘⇧L Downloads, ⌘⇧A Applications, ⌘⇧U Utilities. ⌘⇧R does nothing: dialogs have no AirDrop.
    - Selecting a sidebar row ("AXSelectedRows" on the outline, or "AXSelected" on the row); header rows cannot be
      selected.

    Thread safety: every method may be called from the driver or any queue; each takes the world's lock. */
class Editor final {
public:
    static constexpr Duration navigationDelay = seconds(0.1);
    static constexpr std::string_view goToErrorText = GoToSheet::errorText;

    explicit Editor(World& world);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    /** Opens a dialog: launches the application when it does not run, makes the window, activates the application
        and sets the focus. Answers the dialog's element (the sheet, or the dialog window). Throws
        std::invalid_argument for a window id in use. */
    ElementNode& openDialog(DialogSetup setup);
    /// Closes a dialog (a sheet leaves its document window open). False for an id that is not an open dialog.
    bool close(std::string_view id);

    /// Whether `id` is a dialog of this editor (open or closed).
    bool owns(std::string_view id) const;
    std::vector<std::string> dialogIds() const;

    /// The folder or location the dialog shows; absent for an unknown id.
    std::optional<FolderOrPlace> target(std::string_view id) const;
    /// The where popup's text.
    std::optional<std::string> whereText(std::string_view id) const;
    /// The Go-to field's text while its sheet is open.
    std::optional<std::string> goToText(std::string_view id) const;
    /// The error the Go-to sheet shows, while it shows one.
    std::optional<std::string> goToError(std::string_view id) const;
    /// A save dialog's file name.
    std::optional<std::string> fileNameText(std::string_view id) const;

    /// Moves a dialog at once, as if the user had gone there. False for an unknown or closed dialog.
    bool moveTo(std::string_view id, FolderOrPlace target);

    /** The sidebar of dialogs opened from now on. Without a call, Finder's (`finderSidebarSections`). A dialog
        showing a server or tag its sidebar lacks gets a row for it under "Locations" or "Tags". */
    void setSidebar(std::vector<SidebarSection> sections);

    /// How long a dialog's Go-to sheet takes to appear after its shortcut (at once until set).
    void setGoToDelay(Duration delay);
    /** From now on a sidebar row selected through accessibility only highlights; the dialog stays where it is. For
        the dialogs of every application, or of one bundle id. */
    void setSidebarHighlightsOnly(std::optional<std::string> bundleId = std::nullopt);

    struct State;
    struct Dialog;

private:
    std::shared_ptr<State> state;
};

} // namespace quarrow::sim
