/*
 * Turns the special folders into titled sections of tick boxes and writes tick changes back to the
 * favorites. Membership is cached in `ticked` and stamped with the counter value it was read at,
 * so raising the counter is what makes the next `content()` look at the favorites again. A change
 * therefore saves first, then bumps, then posts, and a redraw set off by either signal finds the
 * new ticks.
 */
#include "ui/SpecialFoldersView.h"

#include "favorites/Favorites.h"
#include "favorites/FavoritesStore.h"
#include "favorites/SpecialFolders.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "settings/AppSettings.h"

namespace quarrow {

SpecialFoldersView::SpecialFoldersView(Dependencies dependencies)
    : ports(dependencies)
{
}

std::string SpecialFoldersView::windowTitle() const
{
    return ports.localizer.text("Special Folders");
}

const std::vector<bool>& SpecialFoldersView::ticks() const
{
    // `readAt` starts empty, which differs from a counter of 0, so the first call reads too.
    if (readAt != counter) {
        ticked.clear();
        for (const auto& row : ports.folders.rows())
            ticked.push_back(Favorites::contains(ports.favorites, row.url));
        readAt = counter;
    }
    return ticked;
}

SpecialFoldersView::Content SpecialFoldersView::content() const
{
    Content content;
    content.intro = ports.localizer.text("Show these folders in the panel:");
    content.note = ports.localizer.text("Ticking adds a folder at the end of your list; unticking removes it.");
    const auto& rows = ports.folders.rows();
    const auto& marks = ticks();
    for (auto section : {SpecialFolderSection::top, SpecialFolderSection::favorites, SpecialFolderSection::locations}) {
        Section shown;
        if (section == SpecialFolderSection::favorites)
            shown.header = ports.localizer.text("Favorites");
        else if (section == SpecialFolderSection::locations)
            shown.header = ports.localizer.text("Locations");
        // Ticks pair with rows by index. Should the rows have grown since the ticks were read, the
        // extra ones show unticked instead of reading past the end.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].section == section)
                shown.rows.push_back({rows[i].title, rows[i].url, rows[i].icon, i < marks.size() && marks[i]});
        if (!shown.rows.empty())
            content.sections.push_back(std::move(shown));
    }
    return content;
}

void SpecialFoldersView::shown()
{
    bump();
}

bool SpecialFoldersView::setTicked(const std::string& title, bool isTicked)
{
    for (const auto& row : ports.folders.rows()) {
        if (row.title != title)
            continue;
        if (isTicked) {
            Favorites::addSpecialFolder(ports.favorites, ports.uuids, row.url, row.savedName);
        } else {
            auto tree = ports.favorites.tree();
            // Counted before the tree is moved from. An unchanged count means nothing was removed,
            // so nothing is saved.
            const auto before = Favorites::allFolders(tree).size();
            auto pruned = Favorites::removeFolders(std::move(tree), Favorites::normalizedPath(row.url));
            if (Favorites::allFolders(pruned).size() != before)
                ports.favorites.save(std::move(pruned));
        }
        bump();
        ports.notifications.post(AppSettings::panelLooksChanged);
        return true;
    }
    return false;
}

void SpecialFoldersView::bump()
{
    ++counter;
    if (onChange)
        onChange();
}

} // namespace quarrow
