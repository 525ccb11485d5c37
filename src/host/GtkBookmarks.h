#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/FinderSidebar.h"

namespace quarrow {

class Files;

/** The sidebar lists of a Linux desktop: the GTK bookmarks that file managers and file choosers show, and the file
    system as the one volume.

    Bookmarks come from "$XDG_CONFIG_HOME/gtk-3.0/bookmarks", else "~/.gtk-bookmarks": one bookmark a line, its URI,
    then a space and the label (which the program names folders without). A file URI resolves to its folder's
    directory file URL (percent-decoded, encoded again the one way, ending in "/") while the folder exists, and is
    absent otherwise; any other URI is kept as its text. Lines that hold no URI are skipped. The file is read on every
    call, at most `maxFileSize` of it. */
class GtkBookmarks final : public FinderSidebar {
public:
    static constexpr std::size_t maxFileSize = std::size_t(1) << 20;

    /** Reads `bookmarksFile`, or `fallbackFile` when that file is missing, through `files`, which must outlive this
        object. */
    GtkBookmarks(const Files& files, std::string bookmarksFile, std::string fallbackFile);
    /** The files of the user's session: "$XDG_CONFIG_HOME/gtk-3.0/bookmarks" ($XDG_CONFIG_HOME defaulting to
        "$HOME/.config") and "$HOME/.gtk-bookmarks". */
    static GtkBookmarks forSession(const Files& files);

    std::vector<std::optional<std::string>> items(FinderList list) const override;

private:
    const Files& files;
    std::string bookmarksFile;
    std::string fallbackFile;
};

} // namespace quarrow
