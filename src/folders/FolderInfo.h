#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Volumes.h"

namespace quarrow {
class FolderInfoContext;
}

/** The name and icon symbol of a folder, decided from its path alone, and the mount table. */
namespace quarrow::FolderInfo {

/// The kind of drive a volume lives on.
enum class DriveKind { builtIn, external, removable, network };

using Mount = quarrow::Mount;

/// The symbol a volume root of that kind shows.
std::string_view driveKindSymbol(DriveKind kind);

/** Well-known folders and their symbols, for a home directory given without a trailing "/": the home folder and
    its Desktop, Documents, Downloads, Movies, Music, Pictures, Applications, iCloud Drive and Trash folders, plus
    "/Applications" and "/Applications/Utilities". */
std::map<std::string, std::string, std::less<>> specialFolderSymbols(std::string_view home);

/// Every mounted file system; empty when the table cannot be read.
std::vector<Mount> allMounts(const Volumes& volumes);
/// The mounts that are not local (network shares), in the table's order.
std::vector<Mount> networkMounts(const Volumes& volumes);
/// Whether some mount's mount point is exactly `path`.
bool isMounted(const Volumes& volumes, std::string_view path);

/** The kind of drive a mount lives on. A mount that is not local is `network` without asking for a disk
    description; a local one is described at most once per device per context, then answered from its cache. */
DriveKind driveKind(FolderInfoContext& context, const Mount& mount);

/** The drive-kind symbol of a volume root: "/" or a path whose parent is exactly "/Volumes", and that is some
    mount's mount point. Anything else has no symbol. */
std::optional<std::string> volumeSymbol(FolderInfoContext& context, std::string_view path);

/** The symbol of a folder's icon: the special-folder symbol, else the volume symbol, else "folder". One trailing
    "/" does not change the answer. */
std::string folderIconSymbol(FolderInfoContext& context, std::string_view path);

/** The name of a cloud folder below home + "/Library/Mobile Documents/" or home + "/Library/CloudStorage/"; absent
    for any other path, and for the shapes of those folders that have no name of their own. */
std::optional<std::string> cloudName(const FolderInfoContext& context, std::string_view path);

/** The name a folder is shown with: the startup disk's name for "/", "Trash" for the user's Trash, the cloud name,
    or else the last component of the path. One trailing "/" does not change the answer. */
std::string displayName(FolderInfoContext& context, std::string_view path);

} // namespace quarrow::FolderInfo
