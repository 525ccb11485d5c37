#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class Files;
class FolderInfoContext;
class KnownFolders;

/// Where a special folder is listed.
enum class SpecialFolderSection { top, favorites, locations };

/// One row of the special-folders list.
struct SpecialFolder {
    SpecialFolderSection section = SpecialFolderSection::top;
    std::string title;
    /// An absolute folder path or a place URL.
    std::string url;
    /// The row's icon as a system symbol name.
    std::string icon;
    /// The custom name the favorite gets when the row is ticked.
    std::optional<std::string> savedName;

    friend bool operator==(const SpecialFolder&, const SpecialFolder&) = default;
};

/** The folders and places the special-folders window offers: Recents and Shared; Applications and the user's
    Desktop, Documents, Downloads, Movies, Music and Pictures; iCloud Drive (when its folder exists), Home, the
    computer, AirDrop and Network. Folders the system does not name are left out. Built on first use and kept for
    the life of the object; the ports must outlive it. Main queue only. */
class SpecialFolders final {
public:
    SpecialFolders(FolderInfoContext& folders, const Files& files, const KnownFolders& knownFolders);
    SpecialFolders(const SpecialFolders&) = delete;
    SpecialFolders& operator=(const SpecialFolders&) = delete;

    const std::vector<SpecialFolder>& rows();

private:
    std::vector<SpecialFolder> build();

    FolderInfoContext& folders;
    const Files& files;
    const KnownFolders& knownFolders;
    std::optional<std::vector<SpecialFolder>> list;
};

} // namespace quarrow
