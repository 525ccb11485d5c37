#pragma once

#include <optional>
#include <string>
#include <vector>

#include "context/ClickContext.h"
#include "favorites/FavoriteEntry.h"
#include "panel/PanelInterface.h"

namespace quarrow {

class FolderInfoContext;
class Localizer;
class SystemInfo;
class UserDefaults;

/** The panel's rows as the favorites tree and the clicked window make them: titles, URLs, icons, tool tips, the up
    folder and which folders the clicked window can reach. Stateless; reads only what `Sources` refers to. */
namespace PanelRows {

/// What the rows are made from. Everything referred to must outlive the call.
struct Sources {
    /// The program's settings: the default folder and group icons.
    const UserDefaults& defaults;
    /// Display names and own symbols of folders and volumes.
    FolderInfoContext& folders;
    const SystemInfo& system;
    const Localizer& localizer;
};

/** One row per entry, in order; a group's children become its sub-rows. A folder shows its own symbol, else the
    standard one of a special folder or volume (no icon set), else the default folder icon; a place shows its own
    symbol or the standard one. A group shows its own symbol or the default group icon. */
std::vector<PanelItem> items(const FavoriteTree& entries, const Sources& sources);

/** The folder one level up from the directory file URL `folder`: its parent, or the computer for `/` and for a
    volume's root. Nothing without a folder or for a URL that is no file URL. */
std::optional<FolderPanelInterface::UpFolder> upFolder(
    const std::optional<std::string>& folder, const Sources& sources);

/// Whether a click in `context` can reach `url`: an application's own file dialog reaches folders only, never places.
bool isAvailable(const std::string& url, ClickContext context);

} // namespace PanelRows

} // namespace quarrow
