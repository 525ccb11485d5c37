#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Volumes.h"
#include "sim/Location.h"

namespace quarrow::sim {

class World;

/** How the simulated Mac names what Finder, its sidebar and the file dialogs show, in the system's language
    (English). Window titles, where pop-ups and sidebar rows all use these names. Each call reads the world as it is
    now (take the world's lock around it when the world may change meanwhile) and costs no accessibility or disk
    description look-up the program could count. */
namespace FinderNames {

/** The name a folder is shown with (`path` absolute; one trailing "/" changes nothing):
    - "/" is the startup disk, named after its volume ("Macintosh HD" when the disk has no name);
    - a volume's mount point "/Volumes/NAME" shows its volume's name, or NAME when the disk has none;
    - the user's Trash (home + "/.Trash") is "Trash";
    - iCloud Drive (home + "/Library/Mobile Documents/com~apple~CloudDocs") is "iCloud Drive", and an application's
      iCloud folder (another folder there, or its "Documents" folder) is named after the application, the last
      "~" part of the container's name ("iCloud~com~apple~Pages" is "Pages");
    - a cloud provider's folder in home + "/Library/CloudStorage" is named after the provider, the part before the
      first "-" ("Dropbox-Work" is "Dropbox", "GoogleDrive-…" is "Google Drive");
    - every other folder shows its own name without the extensions Finder hides on folders: ".app" of an
      application bundle and ".localized" of a localized folder. The home folder thus shows the user's short name,
      and the standard folders their English names. */
std::string folderName(World& world, std::string_view path);

/** The title of a location: "Network", "Recents", "Shared", "AirDrop", the computer's name ("Computer" when it has
    none), and a server's or tag's own name. */
std::string locationTitle(World& world, const Location& location);

/// The title of a window showing `target`: `folderName` of a folder, `locationTitle` of a location.
std::string title(World& world, const FinderTarget& target);

/** The connected servers the sidebar lists under Locations, once each in the mounts' order: for every mount that is
    not local and comes from a server ("//user@host/share", "scheme://host/path" or "host:/path"), the server's
    host name up to its first ".", or the whole address of a server reached by its IP address. */
std::vector<std::string> serverNames(const std::vector<Mount>& mounts);

} // namespace FinderNames
} // namespace quarrow::sim
