#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/FinderSidebar.h"

namespace quarrow {

class Files;
class XdgKnownFolders;

/** The sidebar lists of a Linux desktop: the places and the GTK bookmarks that file managers and file choosers show,
    and the file system as the one volume.

    The favorites list starts with the places, when given: the home folder and the user folders a new user starts
    with (`XdgKnownFolders::placeFolders`), each as its directory file URL; the bookmarks follow, less those of a
    place already listed.

    Bookmarks come from "$XDG_CONFIG_HOME/gtk-3.0/bookmarks", else "~/.gtk-bookmarks": one bookmark a line, its URI,
    then a space and the label (which the program names folders without). A file URI resolves to its folder's
    directory file URL (percent-decoded, encoded again the one way, ending in "/") while the folder exists, and is
    absent otherwise; any other URI is kept as its text. Lines that hold no URI are skipped. The file is read on every
    call, at most `maxFileSize` of it. */
class GtkBookmarks final : public FinderSidebar {
public:
    static constexpr std::size_t maxFileSize = std::size_t(1) << 20;

    /** Reads `bookmarksFile`, or `fallbackFile` when that file is missing, through `files`; the places from `places`,
        when given. Both must outlive this object. */
    GtkBookmarks(const Files& files, std::string bookmarksFile, std::string fallbackFile,
        const XdgKnownFolders* places = nullptr);
    /** The files of the user's session: "$XDG_CONFIG_HOME/gtk-3.0/bookmarks" ($XDG_CONFIG_HOME defaulting to
        "$HOME/.config") and "$HOME/.gtk-bookmarks", after the places of `places`. */
    static GtkBookmarks forSession(const Files& files, const XdgKnownFolders& places);

    std::vector<std::optional<std::string>> items(FinderList list) const override;

private:
    const Files& files;
    std::string bookmarksFile;
    std::string fallbackFile;
    const XdgKnownFolders* places;
};

} // namespace quarrow
