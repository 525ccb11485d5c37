/*
 * Turns the favorites tree into panel items and works out the folder above a given one. `items`
 * and `item` call each other, so nested groups become nested rows to whatever depth the tree has.
 * Everything is computed afresh from the `Sources` passed in, and nothing is kept between calls.
 */
#include "panel/PanelRows.h"

#include <string_view>

#include "folders/FolderInfo.h"
#include "folders/FolderInfoContext.h"
#include "platform/Localization.h"
#include "settings/AppSettings.h"
#include "values/FileURL.h"
#include "values/Place.h"

namespace quarrow::PanelRows {

namespace {

/// A name as a row shows it, on one line: every control character (a line break, a tab…) becomes a space.
std::string oneLine(std::string name)
{
    // The cast matters where `char` is signed: the bytes of a non-ASCII UTF-8 character would be
    // negative, compare below 0x20 and turn into spaces.
    for (auto& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return name;
}

PanelItem item(const FavoriteEntry& entry, const Sources& sources)
{
    if (const auto* group = entry.asGroup()) {
        PanelGroup row;
        row.id = group->id;
        row.title = oneLine(group->name);
        row.children = items(group->children, sources);
        // Symbol and tint are taken as a pair: a group with its own symbol but no tint stays
        // untinted instead of borrowing the default tint.
        row.icon = group->symbol ? IconStyle{*group->symbol, group->tint}
                                 : IconStyle::fromDefaults(sources.defaults, AppSettings::defaultGroupIcon,
                                     AppSettings::defaultGroupIconTint, AppSettings::defaultGroupSymbol);
        return PanelItem::group(std::move(row));
    }
    const auto* favorite = entry.asFolder();
    if (!favorite)
        return PanelItem::separator(entry.id());

    const auto& path = favorite->path;
    std::optional<Place> place;
    if (Place::isPlaceURL(path))
        place = Place::fromURL(path);
    PanelFolder row;
    row.id = favorite->id;
    row.url = place ? place->url() : FileURL::fromPath(path, true);
    row.title = oneLine(favorite->displayName(sources.folders));
    row.tooltip = (place ? place->title(sources.system, sources.localizer) : path) + "\n"
        + sources.localizer.text("Right-click for options");
    if (favorite->symbol) {
        row.icon = IconStyle{*favorite->symbol, favorite->tint};
    } else if (!place) {
        // The trailing slash is dropped so that a path finds the same special folder or volume
        // symbol with or without it. When one is found, `icon` stays unset, which tells the view
        // to draw the standard icon; places leave it unset too.
        const std::string trimmed(FileURL::withoutTrailingSlash(path));
        const auto& special = sources.folders.specialFolderSymbols();
        const bool hasOwnIcon
            = special.find(trimmed) != special.end() || FolderInfo::volumeSymbol(sources.folders, trimmed);
        if (!hasOwnIcon)
            row.icon = IconStyle::fromDefaults(sources.defaults, AppSettings::defaultFolderIcon,
                AppSettings::defaultFolderIconTint, AppSettings::defaultFolderSymbol);
    }
    return PanelItem::folder(std::move(row));
}

} // namespace

std::vector<PanelItem> items(const FavoriteTree& entries, const Sources& sources)
{
    std::vector<PanelItem> rows;
    rows.reserve(entries.size());
    for (const auto& entry : entries)
        rows.push_back(item(entry, sources));
    return rows;
}

std::optional<FolderPanelInterface::UpFolder> upFolder(const std::optional<std::string>& folder, const Sources& sources)
{
    if (!folder)
        return std::nullopt;
    auto path = FileURL::path(*folder);
    if (!path)
        return std::nullopt;
    const auto standardized = FileURL::standardizedPath(*path);
    // The pieces are views into `standardized`, which has to stay unchanged while they are used.
    // Empty pieces are skipped, so `/` yields none.
    std::vector<std::string_view> pieces;
    std::string_view rest = standardized;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto piece = rest.substr(0, slash);
        if (!piece.empty())
            pieces.push_back(piece);
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    // `/Volumes/Disk` has two pieces and leads to the computer, while `/Volumes/Disk/Work` has
    // three and goes on to its parent, `/Volumes/Disk`. `/Volumes` itself has one, so its parent
    // is `/`.
    if (pieces.empty() || (pieces.size() == 2 && pieces[0] == "Volumes")) {
        const auto computer = Place::computer();
        return FolderPanelInterface::UpFolder{computer.url(), computer.title(sources.system, sources.localizer)};
    }
    const auto slash = standardized.rfind('/');
    // For `/Users` the last slash is at 0 and cutting there would leave an empty path, so the root
    // is named explicitly; `/Users/Shared` is cut to `/Users`.
    const auto parent = slash == 0 ? std::string("/") : standardized.substr(0, slash);
    return FolderPanelInterface::UpFolder{
        FileURL::fromPath(parent, true), FolderInfo::displayName(sources.folders, parent)};
}

bool isAvailable(const std::string& url, ClickContext context)
{
    return !(context == ClickContext::appFileDialog && Place::fromURL(url));
}

} // namespace quarrow::PanelRows
