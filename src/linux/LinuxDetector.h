#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/Detection.h"
#include "context/Detector.h"

namespace quarrow {
class WindowList;
}

namespace quarrow::LinuxDetector {

/// The kinds of window the Linux strategy reads and drives.
enum class WindowKind {
    thunar,
    nautilus,
    nemo,
    pcmanfm,
    caja,
    pcmanfmQt,
    gtkFileChooser,
    gtk4FileChooser,
    qtFileDialog,
    dolphin,
    kdeFileDialog,
};

/// The name a kind goes by in `details` and in log lines ("Thunar", "GTK 4 file chooser", "Qt file dialog").
std::string_view nameOf(WindowKind kind);

/// Whether the kind is a file manager's window (rather than a file dialog).
bool isFileManager(WindowKind kind);

/** What a click at a screen point landed on, on a Linux desktop over AT-SPI, found by walking up from the element
    under the pointer to its top-level window:
    - a main window of Thunar, Nautilus, Nemo, PCManFM, Caja, PCManFM-Qt or Dolphin (named by its AT-SPI application
      or its WM_CLASS): a file manager's window;
    - a dialog holding a GTK 3 or GTK 4 file chooser (whichever process shows it: the desktop portal's back end
      shows sandboxed applications' choosers), a Qt file dialog (its "Look in:" combo box and "File name:" text
      field) or KDE's file dialog (its location bar): a file dialog;
    - with a window list, a point over no window, or over a desktop window (a file manager's desktop): the desktop;
    - anything else: `other`, with `details` saying which application it was and what it lacked.
    A recognised window's `details` start with its kind's name followed by a space. */
Detection::Result detect(const Detection::Ports& ports, Point point, const WindowList* windows = nullptr);

/** Fills in the folder of a file manager's window from its location bar (Dolphin's breadcrumb), and of a Qt file
    dialog from its
    "Look in:" combo box. A GTK file chooser's folder stays unknown: the chooser shows it only as path-bar buttons. */
void resolveFolder(const Detection::Ports& ports, Detection::Result& result);

/// The words log lines name a context by on a Linux desktop: "file manager window", "Open/Save dialog", "desktop",
/// "other" (and "application file dialog", which this desktop's detection never answers).
std::string_view description(ClickContext context);

/** The Linux detector: `detect` and `resolveFolder` on the ports it was given and, when given one, the window list
    (which tells the desktop apart); both must outlive it. */
class Reader final : public Detector {
public:
    explicit Reader(const Detection::Ports& ports, const WindowList* windows = nullptr)
        : ports(ports)
        , windows(windows)
    {
    }
    Detection::Result detect(Point point) const override { return LinuxDetector::detect(ports, point, windows); }
    void resolveFolder(Detection::Result& result) const override { LinuxDetector::resolveFolder(ports, result); }
    FolderInfoContext& folderInfo() const override { return ports.folderInfo; }
    bool isFileManager(const RunningApplication& application) const override;
    std::vector<std::string> openFolderWindows(std::size_t limit) const override;
    std::string_view description(ClickContext context) const override { return LinuxDetector::description(context); }

private:
    Detection::Ports ports;
    const WindowList* windows;
};

/// The kind of a detected window, read back from a result `detect` gave.
std::optional<WindowKind> kindOf(const Detection::Result& result);

/** The text field of `window` that holds an absolute path or a location URI (a file manager's location bar; Nautilus
    keeps its entry, with the path, behind the path bar's buttons), breadth first through at most 1500 elements. */
std::optional<AXElement> locationBar(const Detection::Ports& ports, const AXElement& window);

/** Whether PCManFM-Qt's bar of path buttons gave way to its location entry: the buttons are there and take no room,
    the entry is shown in their place. */
bool pathButtonsGaveWay(const Detection::Ports& ports, const AXElement& window);

/** The folder path a location bar's text stands for: an absolute path as it is, a file URI decoded (Nautilus shows a
    path it cannot show as text, one with a newline, as its URI); absent for any other location. */
std::optional<std::string> pathShown(std::string_view shown);

/// The fields of a Qt file dialog, found by their labels and places: no identifiers reach AT-SPI.
struct QtDialogFields {
    /// The combo box right of the "Look in:" label; its title is the folder shown.
    AXElement lookIn;
    /// The text field labelled "File name:".
    AXElement fileName;
};
std::optional<QtDialogFields> qtDialogFields(const Detection::Ports& ports, const AXElement& window);

/// The absolute path a Qt file dialog's "Look in:" combo box shows.
std::optional<std::string> qtLookInPath(const Detection::Ports& ports, const QtDialogFields& fields);

/** KDE's location bar (the URL navigator of a Dolphin window's toolbar, and of KDE's file dialog): the combo box whose
    entry takes a typed location, beside the bar's toggle of its edit mode (a check box), and what the bar shows.
    While the bar is edited the entry is shown and the combo box names the location taken last; else the entry is
    hidden (keeping whatever was typed last) and the bar shows the folder as breadcrumb buttons, one a name, the first
    the place the folder is in ("/" for the root folder). */
struct UrlNavigator {
    AXElement combo;
    AXElement entry;
    /// Whether the entry is shown (the bar is edited).
    bool isEditing = false;
    /// The breadcrumb buttons' names, in order; empty while editing.
    std::vector<std::string> crumbs;
};
std::optional<UrlNavigator> urlNavigator(const Detection::Ports& ports, const AXElement& window);

/** The folder KDE's location bar shows: while edited, the location its combo box names; else its breadcrumb's path
    when that starts at the root folder. Absent for a breadcrumb that starts at another place (the home folder's
    "Home", a place of the user's), whose path the bar does not show. */
std::optional<std::string> urlNavigatorPath(const Detection::Ports& ports, const UrlNavigator& bar);

/// The entry of KDE's file dialog that holds the file's name: the combo box's on the row of the "Name:" label.
std::optional<AXElement> kdeNameField(const Detection::Ports& ports, const AXElement& window);

/// The first element, breadth first from `top` through at most `budget` elements, that `matches`.
std::optional<AXElement> findBelow(const Detection::Ports& ports, const AXElement& top,
    const std::function<bool(const AXElement&)>& matches, int budget);

} // namespace quarrow::LinuxDetector
