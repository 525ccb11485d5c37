#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/KnownFolders.h"

namespace quarrow {

class Files;

/** The user's standard folders as the XDG user directories name them: "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR",
    "XDG_DOWNLOAD_DIR", "XDG_VIDEOS_DIR" (movies), "XDG_MUSIC_DIR", "XDG_PICTURES_DIR", "XDG_TEMPLATES_DIR" and
    "XDG_PUBLICSHARE_DIR" in "$XDG_CONFIG_HOME/user-dirs.dirs".

    Each line there reads NAME="VALUE" (blanks allowed around "="), the value either "$HOME/…" or an absolute path,
    with backslash taking the next character as it is; no other expansion. The last line of a name counts. A folder
    the file does not name, or names in a value of another form, is the English name under the home folder
    ("Desktop", "Documents", "Downloads", "Videos", "Music", "Pictures", "Templates", "Public"); one set to the home
    folder itself is switched off and absent. The file is read on every call.

    A new user starts with the desktop, documents, downloads, pictures and music folders, in that order, each only
    while it is a folder: what a file manager's sidebar lists first, below the home folder. */
class XdgKnownFolders final : public KnownFolders {
public:
    /// Reads `userDirsFile` through `files`, which must outlive this object; `home` is the user's home folder.
    XdgKnownFolders(const Files& files, std::string userDirsFile, std::string home);
    /// The file of the user's session: "$XDG_CONFIG_HOME/user-dirs.dirs" ($XDG_CONFIG_HOME defaulting to
    /// "$HOME/.config").
    static XdgKnownFolders forSession(const Files& files);

    std::optional<std::string> userFolder(KnownFolder folder) const override;
    std::vector<std::string> starterFolders() const override;

    /// The home folder, as given without a trailing "/".
    const std::string& homeFolder() const { return home; }
    /// The home folder while it is a folder, then `starterFolders`: the places a file manager's sidebar lists.
    std::vector<std::string> placeFolders() const;

private:
    const Files& files;
    std::string userDirsFile;
    std::string home;
};

} // namespace quarrow
