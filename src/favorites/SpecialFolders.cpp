/*
 * Builds the list of special folders once and returns that same list from then on. Folder rows
 * take their title and icon from `FolderInfo`, while place rows take their title from the `Place`.
 * The order in which rows are added is the order callers see. A user folder or iCloud Drive that
 * is not there is skipped, so the length of the list varies.
 */
#include "favorites/SpecialFolders.h"

#include "folders/FolderInfo.h"
#include "folders/FolderInfoContext.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/Localization.h"
#include "values/FileURL.h"
#include "values/Place.h"

namespace quarrow {

SpecialFolders::SpecialFolders(FolderInfoContext& folders, const Files& files, const KnownFolders& knownFolders)
    : folders(folders)
    , files(files)
    , knownFolders(knownFolders)
{
}

const std::vector<SpecialFolder>& SpecialFolders::rows()
{
    // `list` is never reset, so a folder that appears after the first call does not show up. The
    // returned reference points into it and is valid only while this object lives.
    if (!list)
        list = build();
    return *list;
}

std::vector<SpecialFolder> SpecialFolders::build()
{
    using Section = SpecialFolderSection;
    const auto& home = folders.home();
    const auto& localizer = folders.localizer();
    auto folderRow = [&](Section section, const std::string& path) {
        return SpecialFolder{section, FolderInfo::displayName(folders, path), path,
            FolderInfo::folderIconSymbol(folders, path), std::nullopt};
    };

    // A place is titled as it is everywhere else in the program.
    auto placeRow = [&](Section section, const Place& place, std::string icon) {
        return SpecialFolder{section, place.title(folders.system(), localizer), place.url(), std::move(icon), {}};
    };

    std::vector<SpecialFolder> rows{
        placeRow(Section::top, Place::recents(), "clock"),
        placeRow(Section::top, Place::shared(), "person.2"),
        folderRow(Section::favorites, "/Applications"),
    };
    for (const auto known : {KnownFolder::desktop, KnownFolder::documents, KnownFolder::downloads, KnownFolder::movies,
             KnownFolder::music, KnownFolder::pictures}) {
        auto path = knownFolders.userFolder(known);
        if (!path)
            continue;
        // Cuts the path in place, so "/Users/me/Music/" becomes "/Users/me/Music". This must come
        // before the symbol lookup below, which needs the exact path.
        path->resize(FileURL::withoutTrailingSlash(*path).size());
        auto row = folderRow(Section::favorites, *path);
        const auto& symbols = folders.specialFolderSymbols();
        if (const auto found = symbols.find(*path); found != symbols.end())
            row.icon = found->second;
        rows.push_back(std::move(row));
    }

    const auto cloudDocs = home + "/Library/Mobile Documents/com~apple~CloudDocs";
    if (files.isDirectory(cloudDocs))
        rows.push_back(folderRow(Section::locations, cloudDocs));
    auto homeRow = folderRow(Section::locations, home);
    // Home is the one row with a saved name, so its favorite is called "Home" and not by the
    // folder's own name.
    homeRow.title = localizer.text("Home");
    homeRow.savedName = homeRow.title;
    rows.push_back(std::move(homeRow));
    const auto computer = Place::computer();
    rows.push_back({Section::locations, computer.title(folders.system(), localizer), computer.url(),
        computer.symbol(folders.system()), std::nullopt});
    rows.push_back(placeRow(Section::locations, Place::airDrop(), "dot.radiowaves.left.and.right"));
    rows.push_back(placeRow(Section::locations, Place::network(), "network"));
    return rows;
}

} // namespace quarrow
