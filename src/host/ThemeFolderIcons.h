#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow {

class KnownFolders;

/** The names the desktop's icon theme gives a folder's icon, as file managers draw it: "user-home" for the home
    folder; "user-desktop", "folder-documents", "folder-download", "folder-pictures", "folder-music",
    "folder-videos", "folder-templates" and "folder-publicshare" for the user folders; "folder" for any other folder.

    The user folders are read from `folders` when the first name is asked for and kept for the life of the object.
    Main thread only; `folders` must outlive the object. */
class ThemeFolderIcons final {
public:
    /// `home` is the user's home folder.
    ThemeFolderIcons(const KnownFolders& folders, std::string home);

    /** The icon name for a folder row's URL: a file URL of a folder (one trailing "/" ignored). Empty for any other
        URL (a place of the program's own), which the theme does not draw. */
    std::string iconName(std::string_view url) const;

private:
    const KnownFolders& folders;
    std::string home;
    mutable std::optional<std::map<std::string, std::string, std::less<>>> names;
};

} // namespace quarrow
