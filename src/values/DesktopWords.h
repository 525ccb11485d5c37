#pragma once

#include <string>

#include "platform/Hotkeys.h"

namespace quarrow {

class Localizer;

/** What the user of a desktop calls its things, and which of the Mac's own services it has. The platform strategy
    hands it out; the views pick their sentences by it (the Mac's, or a freedesktop desktop's: the file manager by its
    name, its sidebar's bookmarks, the tray, Ctrl, Alt and Super). Plain value; the default is the Mac's. */
struct DesktopWords {
    enum class Family { mac, freedesktop };

    Family family = Family::mac;
    /// The file manager's own name ("Finder", "Thunar", "Files"); empty when the desktop's is not known.
    std::string fileManager = "Finder";
    /// The system's name, as a feedback mail gives it: "macOS", "Linux".
    std::string systemName = "macOS";
    /// What the root folder is called while its volume has no name of its own.
    std::string rootFolder = "Macintosh HD";
    /// The program updates itself; where it does not, the package manager does, and no update control shows.
    bool hasUpdates = true;
    /// The grants can be forgotten with the system's reset tool ("Reset Permissions").
    bool canResetPermissions = true;

    bool isMac() const { return family == Family::mac; }

    /// The Mac's words.
    static DesktopWords mac() { return {}; }
    /// A Linux desktop's words, its file manager called `fileManager` (empty: not known by name).
    static DesktopWords linuxDesktop(std::string fileManager);

    /** The file manager as a noun inside a sentence: its name, else "your file manager" translated. */
    std::string fileManagerNoun(const Localizer& localizer) const;
    /** The file manager as a label standing on its own: its name, else "File manager" translated. */
    std::string fileManagerLabel(const Localizer& localizer) const;

    /** A keyboard shortcut as the desktop writes it: the Mac's symbols and the key ("⌃⌥Space", "⇧⌘F5"), else the
        keys' names joined by "+" ("Ctrl+Alt+Space", "Shift+Super+F5"). */
    std::string shortcutLabel(const KeyCombination& combination) const;

    friend bool operator==(const DesktopWords&, const DesktopWords&) = default;
};

} // namespace quarrow
